#include "tools/index-site/headertrickle.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string_view>

#include "tools/index-site/connectionreset.h"
#include "tools/index-site/shutdownflag.h"

namespace marvik::site {

bool TrickleHeaders(int peerPort, std::chrono::milliseconds interval, const CShutdownFlag& shutdown) {
  const int fd = FindConnection(peerPort);
  if (fd < 0) return false;
  constexpr std::string_view kStatus = "HTTP/1.1 200 OK\r\n";
  // Short lines, so that a client that waits for a whole header line still gets one now and then.
  constexpr std::string_view kLine = "X-Trickle: a\r\n";
  bool open = ::send(fd, kStatus.data(), kStatus.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(kStatus.size());
  for (size_t i = 0; open && shutdown.SleepFor(interval); ++i) {
    open = ::send(fd, &kLine[i % kLine.size()], 1, MSG_NOSIGNAL) == 1;
  }
  ::shutdown(fd, SHUT_RDWR);
  const int placeholder = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (placeholder >= 0) {
    ::dup2(placeholder, fd);  // closes the socket; the number stays taken until httplib closes it
    ::close(placeholder);
  }
  return true;
}

}  // namespace marvik::site
