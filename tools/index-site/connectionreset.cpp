#include "tools/index-site/connectionreset.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace marvik::site {
namespace {

bool IsConnectionTo(int fd, int peerPort) {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET) return false;
  return ntohs(peer.sin_port) == peerPort && peer.sin_addr.s_addr == htonl(INADDR_LOOPBACK);
}

}  // namespace

// httplib hands a handler no socket; the connection is found among the open descriptors by its
// peer address, which is unique: the server only accepts and never connects out.
int FindConnection(int peerPort) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int found = -1;
  while (const dirent* entry = ::readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != ::dirfd(dir) && IsConnectionTo(fd, peerPort)) {
      found = fd;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

bool ResetConnection(int peerPort) {
  const int fd = FindConnection(peerPort);
  if (fd < 0) return false;
  const linger abortive{1, 0};  // a close with a zero linger time sends RST
  if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive) != 0) return false;
  const int placeholder = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (placeholder < 0) return false;
  // dup2 closes the socket (its last reference) and puts the placeholder in its place at once.
  const bool replaced = ::dup2(placeholder, fd) == fd;
  ::close(placeholder);
  return replaced;
}

}  // namespace marvik::site
