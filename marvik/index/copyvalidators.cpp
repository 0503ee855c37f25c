#include "marvik/index/copyvalidators.h"

#include "marvik/platform/atomicfile.h"
#include "marvik/platform/textfile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kSuffix = ".etag";
constexpr std::string_view kFirstLine = "marvik-validators 1";
// The longest file name that can be written crash-safely (see UrlPathFileName).
constexpr size_t kMaxFileName = 255 - marvik::kTempNameSuffix.size();
// A validator file is a few short lines; anything longer is not one.
constexpr size_t kMaxFileBytes = 4 * CPageValidators::kMaxValueBytes;

// A 64-bit hash of `bytes`, eight bytes at a time: stable across runs and builds, and fast
// enough to check a copy of several megabytes before each revalidation.
std::uint64_t BytesHash(std::string_view bytes) {
  std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ bytes.size();
  const auto mix = [&](std::uint64_t word) {
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 31;
  };
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    mix(word);
  }
  std::uint64_t tail = 0;
  if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  mix(tail);
  return hash;
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The bytes of the validator file at `path`, or none when it is not a plain file of at most
// kMaxFileBytes. A pipe, device or huge file planted in its place would otherwise be read with
// no end (opening a pipe alone waits for a writer), so it is opened without waiting and never
// read past the limit.
std::optional<std::string> ReadValidatorFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= static_cast<off_t>(kMaxFileBytes)) {
    // One byte more than the limit tells a file that grew since fstat.
    std::string bytes(kMaxFileBytes + 1, '\0');
    size_t size = 0;
    ssize_t n = 0;
    while (size < bytes.size() && (n = ::read(fd, bytes.data() + size, bytes.size() - size)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      size += static_cast<size_t>(n);
    }
    if (n >= 0 && size <= kMaxFileBytes) text = bytes.substr(0, size);
  }
  ::close(fd);
  return text;
}

// The fields of a validator file, or none when the text is not one.
struct ValidatorRecord {
  std::string size;
  std::string hash;
  CPageValidators validators;
};

std::optional<ValidatorRecord> ParseRecord(std::string_view text) {
  ValidatorRecord record;
  bool first = true;
  bool bad = false;
  marvik::ForEachTextLine(text, [&](std::string_view line) {
    if (first) {
      bad = line != kFirstLine;
      first = false;
      return;
    }
    const size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    const std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    if (key == "size") record.size = value;
    else if (key == "hash") record.hash = value;
    else if (key == "etag") record.validators.strETag = value;
    else if (key == "last-modified") record.validators.strLastModified = value;
  });
  if (first || bad || record.size.empty() || record.hash.empty()) return std::nullopt;
  if (!CPageValidators::IsSafeValue(record.validators.strETag) ||
      !CPageValidators::IsSafeValue(record.validators.strLastModified) || record.validators.Empty()) {
    return std::nullopt;
  }
  return record;
}

}  // namespace

bool CPageValidators::IsSafeValue(std::string_view value) {
  if (value.size() > kMaxValueBytes) return false;
  for (const unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

std::string CPageValidators::ConditionalHeaders() const {
  std::string headers;
  if (!strETag.empty()) headers += "If-None-Match: " + strETag + "\r\n";
  if (!strLastModified.empty()) headers += "If-Modified-Since: " + strLastModified + "\r\n";
  return headers;
}

std::string ValidatorFilePath(const std::string& copyPath) {
  const size_t slash = copyPath.find_last_of('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  std::string name = copyPath.substr(nameAt);
  if (name.size() + kSuffix.size() > kMaxFileName) {
    const std::string hash = "~" + Hex(BytesHash(name));
    name.resize(kMaxFileName - kSuffix.size() - hash.size());
    name += hash;
  }
  return copyPath.substr(0, nameAt) + name + std::string(kSuffix);
}

std::optional<CPageValidators> ReadCopyValidators(const std::string& copyPath) {
  const std::optional<std::string> text = ReadValidatorFile(ValidatorFilePath(copyPath));
  if (!text) return std::nullopt;
  const std::optional<ValidatorRecord> record = ParseRecord(*text);
  if (!record) return std::nullopt;
  // The validators name the bytes they were written with; a copy that is not those bytes
  // (or is gone) must be fetched whole.
  std::string copy;
  if (!marvik::ReadWholeFile(copyPath, copy)) return std::nullopt;
  if (record->size != std::to_string(copy.size()) || record->hash != Hex(BytesHash(copy))) return std::nullopt;
  return record->validators;
}

bool WriteCopyValidators(const std::string& copyPath, std::string_view copyBytes, const CPageValidators& validators) {
  if (validators.Empty() || !CPageValidators::IsSafeValue(validators.strETag) ||
      !CPageValidators::IsSafeValue(validators.strLastModified)) {
    RemoveCopyValidators(copyPath);
    return true;
  }
  std::string text = std::string(kFirstLine) + "\n";
  text += "size " + std::to_string(copyBytes.size()) + "\n";
  text += "hash " + Hex(BytesHash(copyBytes)) + "\n";
  if (!validators.strETag.empty()) text += "etag " + validators.strETag + "\n";
  if (!validators.strLastModified.empty()) text += "last-modified " + validators.strLastModified + "\n";
  // Not flushed: validators that are lost, old or cut short in a power failure do not match the
  // copy's size and hash (or do not parse), so the next request is unconditional; flushing them
  // would double the wait for the disk of every page kept.
  if (marvik::WriteFileAtomicallyUnflushed(ValidatorFilePath(copyPath), text)) return true;
  // An older file must not stay behind for the new copy (its hash would not match, but a copy
  // written back later might).
  RemoveCopyValidators(copyPath);
  return false;
}

void RemoveCopyValidators(const std::string& copyPath) { ::unlink(ValidatorFilePath(copyPath).c_str()); }
