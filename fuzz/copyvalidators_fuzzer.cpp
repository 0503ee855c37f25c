// ReadCopyValidators on any validator file: the input is written as the validator file of a small
// copy in a temporary folder made once per process. Whatever the file holds, the validators it
// gives must be safe to send back (no byte that could end a header line and start another), the
// request headers made of them must hold no line break but their own, they must come only from a
// file whose size and hash name the copy's present bytes, and they must be the values the file
// spells. Validators it gives must also be written back and read back unchanged.
// The seeds under fuzz/corpus/copyvalidators were written by WriteCopyValidators for kCopy.
#include "marvik/index/copyvalidators.h"
#include "marvik/platform/textfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Ends in a lone byte past the last eight, so the hash's tail word is part of every check.
constexpr std::string_view kCopy = "<html>\r\n<p>2003/03</p>\r\n</html>\r\n";

std::string g_strFolder;
std::string g_strCopy;
std::string g_strValidatorFile;
// The "size" and "hash" values WriteCopyValidators records for kCopy.
std::string g_strSize;
std::string g_strHash;

void Check(bool condition) {
  if (!condition) std::abort();
}

void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

bool WriteBytes(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && ok;
}

// The fields of a validator file as its format reads: the first line names the format, each
// later line is a key, one space and the value, and a later line of a key overrides an earlier.
struct Fields {
  bool bHeader = false;
  std::string size, hash, etag, lastModified;
};

Fields Replay(std::string_view bytes) {
  Fields fields;
  bool first = true;
  marvik::ForEachTextLine(bytes, [&](std::string_view line) {
    if (first) {
      fields.bHeader = line == "marvik-validators 1";
      first = false;
      return;
    }
    const size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    const std::string value(space == std::string_view::npos ? std::string_view() : line.substr(space + 1));
    if (key == "size") fields.size = value;
    else if (key == "hash") fields.hash = value;
    else if (key == "etag") fields.etag = value;
    else if (key == "last-modified") fields.lastModified = value;
  });
  return fields;
}

// True when `headers` is exactly the header lines of `validators`, each ended by its own CR LF
// and holding no other CR, LF or NUL.
bool HeadersAreOnlyTheirLines(std::string_view headers, const CPageValidators& validators) {
  std::string expected;
  if (!validators.strETag.empty()) expected += "If-None-Match: " + validators.strETag + "\r\n";
  if (!validators.strLastModified.empty()) expected += "If-Modified-Since: " + validators.strLastModified + "\r\n";
  if (headers != expected) return false;
  while (!headers.empty()) {
    const size_t end = headers.find("\r\n");
    if (end == std::string_view::npos) return false;
    if (headers.substr(0, end).find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
    headers.remove_prefix(end + 2);
  }
  return true;
}

void RemoveFolder() {
  std::error_code error;
  std::filesystem::remove_all(g_strFolder, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/marvik-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) Fail("copyvalidators_fuzzer: mkdtemp");
  g_strFolder = pattern;
  std::atexit(RemoveFolder);
  g_strCopy = g_strFolder + "/sa0303.html";
  g_strValidatorFile = ValidatorFilePath(g_strCopy);
  if (!WriteBytes(g_strCopy, kCopy)) Fail("copyvalidators_fuzzer: writing the copy");

  // The copy check as the real writer records it, so that a fuzzed file can be told to name
  // this copy or not without a second account of the hash.
  if (!WriteCopyValidators(g_strCopy, kCopy, CPageValidators{"\"seed\"", ""})) Fail("copyvalidators_fuzzer: writing validators");
  std::string written;
  if (!marvik::ReadWholeFile(g_strValidatorFile, written)) Fail("copyvalidators_fuzzer: reading validators");
  const Fields fields = Replay(written);
  g_strSize = fields.size;
  g_strHash = fields.hash;
  if (!fields.bHeader || g_strSize != std::to_string(kCopy.size()) || g_strHash.empty() ||
      !ReadCopyValidators(g_strCopy)) {
    std::fprintf(stderr, "copyvalidators_fuzzer: the written validators do not read back\n");
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Check(WriteBytes(g_strValidatorFile, input));

  const std::optional<CPageValidators> validators = ReadCopyValidators(g_strCopy);
  if (!validators) return 0;

  Check(!validators->Empty());
  Check(CPageValidators::IsSafeValue(validators->strETag));
  Check(CPageValidators::IsSafeValue(validators->strLastModified));
  Check(HeadersAreOnlyTheirLines(validators->ConditionalHeaders(), *validators));

  const Fields fields = Replay(input);
  Check(fields.bHeader);
  Check(fields.size == g_strSize && fields.hash == g_strHash);
  Check(validators->strETag == fields.etag && validators->strLastModified == fields.lastModified);

  Check(WriteCopyValidators(g_strCopy, kCopy, *validators));
  const std::optional<CPageValidators> again = ReadCopyValidators(g_strCopy);
  Check(again && again->strETag == validators->strETag && again->strLastModified == validators->strLastModified);
  return 0;
}
