#pragma once

namespace marvik {

// True when the process at the other end of the connected local (Unix domain) socket `fd` runs
// as this process's effective user; false when it runs as another or cannot be told. A socket
// name in a shared folder can be taken first by any local user: whoever answers on it must be
// checked before anything is told to it or taken from it.
bool PeerIsSameUser(int fd);

}  // namespace marvik
