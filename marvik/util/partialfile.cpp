#include "marvik/util/partialfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marvik {

namespace {

constexpr int kMaxNumber = 999;

// Creates `path` as a new empty file; false when the name is taken or cannot be made.
bool CreateNew(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Whether nothing at all is at `path`, not even a dangling link (errno EEXIST when something is).
bool IsFree(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT;
}

// The candidate claimed, its companion's name free.
bool Claim(const std::string& candidate, const std::string& companionSuffix) {
  if (!companionSuffix.empty() && !IsFree(candidate + companionSuffix)) return false;
  return CreateNew(candidate);
}

}  // namespace

std::string ReservePartialFile(const std::string& path, const std::string& companionSuffix) {
  for (int n = 0; n <= kMaxNumber; ++n) {
    const std::string candidate = n == 0 ? path + ".part" : path + "." + std::to_string(n) + ".part";
    if (Claim(candidate, companionSuffix)) return candidate;
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

}  // namespace marvik
