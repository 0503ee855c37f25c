#pragma once

#include <cstddef>
#include <string>

enum class FileDownloadResult;

// The notices file, info.dat in the data folder: its place, its download and its stamp, the
// first line that tells whether the notices have changed. Stateless and free of widgets, so the
// start-up check can run on a worker thread.
class CNoticeFile final {
 public:
  // DataDirectory() + "info.dat".
  static std::string Path();

  // The largest notices body downloaded: stored in text mode (each LF as CR LF) it stays within
  // what the outline reads (CNoticeOutline::kMaxFileBytes), and real notices are far smaller.
  static constexpr size_t kMaxDownloadBytes = 2u * 1024 * 1024;

  // Downloads `url` into `path` in text mode, blocking the calling thread. The file is replaced
  // only by a whole answer, and an error answer (a status other than 2xx) never replaces an
  // earlier copy, so the last good notices stay. A body over kMaxDownloadBytes fails the download
  // (kFailed) and keeps the earlier copy as well. How the download ended.
  static FileDownloadResult Download(const std::string& url, const std::string& path);

  // Puts the stamp of the file at `path` into `stamp`: its first line up to the first CR (a
  // line break cannot be stored in data.ini), without blanks at either end (data.ini trims its
  // values on reading, so an untrimmed stamp would never equal the ID read back and the same
  // notices would count as new at every start). False, with `stamp` empty, when the file cannot
  // be opened; an empty file has the empty stamp.
  static bool ReadStamp(const std::string& path, std::string& stamp);

  // Downloads `url` into `path` and compares the file's stamp with `lastSeen` byte for byte.
  // Returns 0 when they differ, -1 when they are equal, when the server answered with an error
  // status (an error page is never news) or when there is no file to read (the download failed
  // and no earlier copy exists: that is no news, and nothing is reported). `stamp` receives the
  // file's stamp, empty without a file. Blocks for the download.
  static int CheckStamp(const std::string& url, const std::string& path, const std::string& lastSeen,
                        std::string& stamp);
};
