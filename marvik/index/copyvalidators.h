#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a server said identifies the version of a page it sent: its ETag and its Last-Modified
// date, byte for byte as received. Either may be empty.
struct CPageValidators {
  std::string strETag;
  std::string strLastModified;

  bool Empty() const { return strETag.empty() && strLastModified.empty(); }
  // The request header lines that ask for the page only if it changed ("If-None-Match: ..."
  // and "If-Modified-Since: ...", CR LF after each); "" when there are no validators.
  std::string ConditionalHeaders() const;
  // True when `value` can be stored and sent back as a header value: at most kMaxValueBytes,
  // no control character but tab (so no CR or LF that would end the header line).
  static bool IsSafeValue(std::string_view value);
  static constexpr size_t kMaxValueBytes = 1024;
};

// The validators of a local copy live in a small file beside it (the copy's name + ".etag"), one
// per copy so that copies written at once never share a file. That file also records the size
// and a hash of the copy's bytes it belongs to, so a copy replaced without it (by an older
// version of the program, another download, a crash between the two writes) is never taken for
// the version the validators name: its validators are then ignored and the page is fetched
// whole.

// The file that keeps the validators of the copy at `copyPath`. A name too long to be written
// with its suffix is cut and ends in a hash of the whole name, as long copy names are.
std::string ValidatorFilePath(const std::string& copyPath);
// The validators of the copy at `copyPath`, if they were written for its present bytes.
std::optional<CPageValidators> ReadCopyValidators(const std::string& copyPath);
// Records `validators` for the copy at `copyPath` whose bytes are `copyBytes` (as stored),
// replacing the file atomically; empty or unsafe validators remove the file instead. False
// when the file could not be written (the copy then has no validators).
bool WriteCopyValidators(const std::string& copyPath, std::string_view copyBytes, const CPageValidators& validators);
// Forgets the validators of the copy at `copyPath`.
void RemoveCopyValidators(const std::string& copyPath);
