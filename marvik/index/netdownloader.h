#pragma once

#include "marvik/index/copyvalidators.h"
#include "marvik/index/netsession.h"
#include "marvik/index/transferlimits.h"
#include "marvik/index/urlpath.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

// How CNetDownloader::DownloadIntoFile ended.
enum class FileDownloadResult {
  kWritten,       // a 2xx answer is the file now
  kErrorWritten,  // an answer with another status is the file now: there was no file before
  kErrorKept,     // an answer with another status; the file there was kept as it was
  kFailed,        // no whole answer (refused, broken off, too slow, aborted), or a 304 to a
                  // request that named no copy of the file; the file is untouched
  kNotModified,   // the server answered 304 to the validators of the file: the file is the
                  // page, kept byte for byte (RevalidateIntoFile only)
  kSaveFailed,    // the answer arrived whole, but the file could not be written (a full disk,
                  // a read-only folder); the file is untouched
};

// A page revalidated against its local copy whose answer is not yet kept: RevalidateIntoFile in
// two steps, so that a caller that bounds the downloads under way frees its slot before the disk
// is written.
struct CRevalidatedPage {
  // kWritten and kErrorWritten once kept; the others hold as they are.
  FileDownloadResult result = FileDownloadResult::kFailed;
  std::string bytes;  // the copy to write (each LF as CR LF), for kWritten and kErrorWritten
  CPageValidators validators;  // those of a kWritten answer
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
  // DownloadIntoFile for a local copy that is asked for again: the validators kept beside the
  // file (see ReadCopyValidators) go with the request as If-None-Match and If-Modified-Since,
  // so that an unchanged page comes back as a bodiless 304 and the file stays as it is
  // (kNotModified). A file without validators, or whose validators were written for other
  // bytes, is fetched unconditionally. A 2xx answer writes the file and then the validators
  // it carried (or removes the old ones when it carried none); every other answer is
  // DownloadIntoFile's, and an error page written where there was no file has no validators.
  FileDownloadResult RevalidateIntoFile(const std::string& url, const std::string& path);
  // RevalidateIntoFile's request and answer, with nothing written yet.
  CRevalidatedPage Revalidate(const std::string& url, const std::string& path);
  // RevalidateIntoFile's writing: what the answer asks of the copy at `path` (the copy, then its
  // validators). Returns how it ended, kSaveFailed when the copy could not be written; then
  // `saveError`, when given, gets the reason (the system's text, such as "No space left on
  // device").
  static FileDownloadResult Keep(const std::string& path, const CRevalidatedPage& page,
                                 std::string* saveError = nullptr);
  // Why the last DownloadIntoFile or RevalidateIntoFile ended in kSaveFailed.
  const std::string& GetSaveError() const { return m_strSaveError; }
  // The HTTP status of the last answer received (after redirects); 0 when none arrived.
  int GetStatusCode() const { return m_nStatus; }
  // The ETag and Last-Modified headers of the last answer received (the final one after
  // redirects); values that could not be sent back safely are left empty.
  const CPageValidators& GetValidators() const { return m_validators; }

  // The largest body this downloader accepts (default kMaxBodyBytes); a longer one fails the
  // transfer. For documents known to be far smaller than an index page.
  void SetMaxBodyBytes(size_t bytes) { m_nMaxBodyBytes = bytes; }
  // The longest wait for data before the transfer fails (default 30000 ms).
  void SetTimeout(int milliseconds) { m_nTimeout = milliseconds; }
  // The time-out of downloaders created from now on, in every thread (for downloads made
  // deep inside other classes, such as the index store's; tests shorten it).
  static void SetDefaultTimeout(int milliseconds) { s_nDefaultTimeout = milliseconds; }
  // The low-speed and overall limits of this downloader's transfers (a transfer that breaks one
  // fails); by default those of SetDefaultLimits.
  void SetLimits(const CTransferLimits& limits) { m_limits = limits; }
  // The limits of downloaders created from now on, in every thread (the program sets them from
  // the settings before each load; tests shorten them).
  static void SetDefaultLimits(const CTransferLimits& limits);
  static CTransferLimits DefaultLimits();
  // Ends the running transfer of this downloader (from any thread) within a fraction of a
  // second; it then fails.
  void Abort();
  // A flag that, once raised, fails this downloader's transfers as Abort() does: a transfer
  // starting after it was raised fails at once, a running one within a fraction of a second. The flag is
  // borrowed and must outlive the downloader; null for none. For callers that cancel a group
  // of downloads, which cannot miss a download that is just starting.
  void SetCancelFlag(const std::atomic<bool>* flag) { m_pCancel = flag; }

  // Bytes received so far by every downloader of the process, headers and bodies.
  static std::uint64_t ReceivedBytes() { return s_nReceivedBytes.load(std::memory_order_relaxed); }

  // Aborts every running transfer and makes new ones fail at once, until Resume(). The main
  // window calls it while closing so that workers finish quickly. See CDownloaderRegistry.
  static void Shutdown();
  static void Resume();
  static bool IsShutDown();

 private:
  // DownloadToString with extra request headers (null for none).
  int Download(const std::string& url, const char* headers, std::string& out);
  int Transfer(std::string& out);
  bool IsCancelled() const { return m_bAbort || (m_pCancel != nullptr && m_pCancel->load()); }

  static inline std::atomic<int> s_nDefaultTimeout{kDefaultTimeoutMs};
  static inline std::atomic<std::uint64_t> s_nReceivedBytes{0};
  int m_nTimeout = s_nDefaultTimeout;
  size_t m_nMaxBodyBytes = kMaxBodyBytes;
  CTransferLimits m_limits = DefaultLimits();
  std::string m_strSaveError;
  int m_nStatus = 0;
  CPageValidators m_validators;
  std::atomic<bool> m_bAbort{false};
  const std::atomic<bool>* m_pCancel = nullptr;
  std::mutex m_wakeMutex;  // guards the session handle against Abort() from another thread
};
