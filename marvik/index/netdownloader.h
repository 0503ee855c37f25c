#pragma once

#include "marvik/index/netsession.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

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

  // Downloads `url` and stores the body in `path` in text mode (each LF as CR LF), replacing
  // the file atomically. Returns 1 on success; 0 on failure, with the file untouched.
  virtual int DownloadToFile(const std::string& url, const std::string& path);
  // Downloads `url` and appends every byte of the body to `out`. Returns 1 on success; 0 on
  // failure (then `out` holds whatever had arrived).
  virtual int DownloadToString(const std::string& url, std::string& out);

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
  std::atomic<bool> m_bAbort{false};
  std::mutex m_wakeMutex;  // guards the session handle against Abort() from another thread
};

// The path component of `url`, with its leading "/" and without query or fragment; "/" for a
// URL that ends at its host name; "" when the URL cannot be split.
std::string GetUrlPath(const std::string& url);

// GetUrlPath(url) as one file name, each "/" as "_", followed by `suffix`. A name too long to
// be written (over 244 bytes, which leaves room in NAME_MAX for a crash-safe write's temporary
// name) is cut and ends in "~", 16 hex digits of a hash of the whole name, and `suffix`.
std::string UrlPathFileName(const std::string& url, std::string_view suffix);
