#include "marvik/platform/folderlock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace marvik {

CFolderLock::~CFolderLock() { Release(); }

void CFolderLock::Release() {
  if (m_fd >= 0) ::close(m_fd);  // closing the only descriptor drops the lock
  m_fd = -1;
}

// flock rather than fcntl's record locks: those belong to the process and go as soon as any of
// its descriptors of the file is closed, and a lock file with a process id needs guessing
// whether that process still lives; a flock belongs to this one open file and ends with it.
CFolderLock::Result CFolderLock::TryAcquire(const std::string& folder) {
  Release();
  m_strProblem.clear();
  std::string path = folder;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path += kFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    m_strProblem = path + ": " + std::strerror(errno);
    return Result::kUnavailable;
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    m_fd = fd;
    return Result::kAcquired;
  }
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) return Result::kHeld;
  m_strProblem = path + ": " + std::strerror(error);
  return Result::kUnavailable;
}

}  // namespace marvik
