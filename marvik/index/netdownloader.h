#pragma once

#include "marvik/index/netsession.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

// How CNetDownloader::DownloadIntoFile ended.
enum class FileDownloadResult {
  kWritten,       // a 2xx answer is the file now
  kErrorWritten,  // an answer with another status is the file now: there was no file before
  kErrorKept,     // an answer with another status; the file there was kept as it was
  kFailed,        // no whole answer (refused, broken off, aborted), or the file could not be
                  // written; the file is untouched
};

// Downloads whole documents over HTTP, blocking the calling thread. The body is returned
// whatever the status code (an error page is a document). A transfer that breaks off before
// its end (time-out, reset, early close, a body over the size limit, an abort) fails.
class CNetDownloader : public CNetSession {
 public:
  static constexpr int kDefaultTimeoutMs = 30000;
  // An index page is far smaller; an endless body must not exhaust memory.
  static constexpr size_t kMaxBodyBytes = 64u * 1024 * 1024;

  CNetDownloader();
  ~CNetDownloader() override;

  // DownloadIntoFile: 1 when the body was written to `path`, 0 otherwise (the file untouched).
  virtual int DownloadToFile(const std::string& url, const std::string& path);
  // Downloads `url` and appends every byte of the body to `out`. Returns 1 on success; 0 on
  // failure (then `out` holds whatever had arrived).
  virtual int DownloadToString(const std::string& url, std::string& out);

  // Downloads `url` and stores the body in `path` in text mode (each LF as CR LF), replacing
  // the file atomically. An answer whose status is not 2xx (an error page) never replaces an
  // existing file, so a local copy keeps its last good content; where no file exists yet it
  // is written as any answer.
  FileDownloadResult DownloadIntoFile(const std::string& url, const std::string& path);
  // The HTTP status of the last answer received (after redirects); 0 when none arrived.
  int GetStatusCode() const { return m_nStatus; }

  // The longest wait for data before the transfer fails (default 30000 ms).
  void SetTimeout(int milliseconds) { m_nTimeout = milliseconds; }
  // The time-out of downloaders created from now on, in every thread (for downloads made
  // deep inside other classes, such as the index store's; tests shorten it).
  static void SetDefaultTimeout(int milliseconds) { s_nDefaultTimeout = milliseconds; }
  // Ends the running transfer of this downloader (from any thread) within a fraction of a
  // second; it then fails.
  void Abort();

  // Aborts every running transfer and makes new ones fail at once, until Resume(). The main
  // window calls it while closing so that workers finish quickly.
  static void Shutdown();
  static void Resume();
  static bool IsShutDown();

 private:
  int Transfer(std::string& out);
  static void Unregister(CNetDownloader* downloader);

  static inline std::atomic<int> s_nDefaultTimeout{kDefaultTimeoutMs};
  int m_nTimeout = s_nDefaultTimeout;
  int m_nStatus = 0;
  std::atomic<bool> m_bAbort{false};
  std::mutex m_wakeMutex;  // guards the session handle against Abort() from another thread
};

// `url` as the download fetches it: the whole URL as libcurl's parser gives it back, a URL
// without a scheme ("host/dir/") taken as http; "" when the URL cannot be parsed (the download
// then fails). GetUrlPath and UrlPathFileName read URLs the same way.
std::string AbsoluteUrl(const std::string& url);

// The path component of `url`, with its leading "/" and without query or fragment; "/" for a
// URL that ends at its host name; "" when the URL cannot be split.
std::string GetUrlPath(const std::string& url);

// GetUrlPath(url) as one file name, each "/" as "_", followed by `suffix`. A URL with a query
// or a fragment adds "#" and them ("?" and "#" included) before `suffix`, every byte other than
// letters, digits and "-._~=&" as "%XX", so that pages told apart only by their query get
// names of their own; the name of a URL without either is its path alone. A name too long to
// be written (over 244 bytes, which leaves room in NAME_MAX for a crash-safe write's temporary
// name) is cut and ends in "~", 16 hex digits of a hash of the whole name, and `suffix`.
std::string UrlPathFileName(const std::string& url, std::string_view suffix);
