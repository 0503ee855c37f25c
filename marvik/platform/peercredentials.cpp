/*
 * Compares the user the kernel recorded for the socket's peer with this process's effective user,
 * refusing on any failure.
 */
#include "marvik/platform/peercredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace marvik {

bool PeerIsSameUser(int fd) {
  ucred peer {};
  socklen_t size = sizeof peer;
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return false;
  return peer.uid == ::geteuid();
}

}  // namespace marvik
