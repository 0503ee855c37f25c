#include "marvik/platform/atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marvik {
namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True for `name` + kTempNameSuffix with the six letters or digits that mkstemp puts in.
bool IsTempNameOf(std::string_view entry, std::string_view name) {
  const std::string_view infix = kTempNameSuffix.substr(0, kTempNameSuffix.find('X'));
  if (entry.size() != name.size() + kTempNameSuffix.size()) return false;
  if (entry.substr(0, name.size()) != name || entry.substr(name.size(), infix.size()) != infix) return false;
  for (const char c : entry.substr(name.size() + infix.size())) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

// Removes the temporary files of `path` that a writer killed part-way left behind. Only files
// untouched for kStaleTempSeconds go: a live writer's file is younger, since it is written and
// renamed within moments, so a second process writing the same file is never disturbed.
void RemoveStaleTemps(const std::string& folder, const std::string& path) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string name = NameOf(path);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTempNameOf(entry->d_name, name)) continue;
    const std::string temp = folder + "/" + entry->d_name;
    struct stat st {};
    if (::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime >= kStaleTempSeconds) ::unlink(temp.c_str());
  }
  ::closedir(dir);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The process's file mask, read without changing it: umask() can only be read by setting it,
// and a file another thread creates meanwhile would miss the mask.
mode_t CurrentUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  return 022;
}

bool Replace(const std::string& path, std::string_view bytes, bool flush) {
  const std::string folder = FolderOf(path);
  if (IsMarkedReadOnly(path) || IsMarkedReadOnly(folder)) {
    errno = EACCES;
    return false;
  }

  std::string temp = path + std::string(kTempNameSuffix);
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;

  // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    ::fchmod(fd, 0666 & ~CurrentUmask());
  }

  const bool written = WriteAll(fd, bytes) && (!flush || ::fsync(fd) == 0);
  int error = errno;
  const bool closed = ::close(fd) == 0;
  if (written && !closed) error = errno;
  const bool renamed = written && closed && ::rename(temp.c_str(), path.c_str()) == 0;
  if (written && closed && !renamed) error = errno;
  if (!renamed) {
    ::unlink(temp.c_str());
    errno = error;  // the failed step's reason, for the caller's message
    return false;
  }
  if (flush) {
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  RemoveStaleTemps(folder, path);
  return true;
}

}  // namespace

bool IsMarkedReadOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) { return Replace(path, bytes, true); }

bool WriteFileAtomicallyUnflushed(const std::string& path, std::string_view bytes) {
  return Replace(path, bytes, false);
}

}  // namespace marvik
