#include "tests/support/filewatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace marvik::test {

CFileWatch::CFileWatch(const std::string& folder, const std::string& name) : m_strName(name) {
  m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // The closes are watched too though not counted: the kernel merges an event into the one
  // before it when both are alike and unread, so opens are told apart only by a close between.
  if (m_fd >= 0 && ::inotify_add_watch(m_fd, folder.c_str(), IN_OPEN | IN_CLOSE | IN_MOVED_TO) < 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

CFileWatch::~CFileWatch() {
  if (m_fd >= 0) ::close(m_fd);
}

int CFileWatch::Opens() {
  Drain();
  return m_nOpens;
}

int CFileWatch::Replacements() {
  Drain();
  return m_nReplacements;
}

void CFileWatch::Drain() {
  if (m_fd < 0) return;
  alignas(inotify_event) char buffer[16384];
  while (true) {
    const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && m_strName == event->name) {
        if (event->mask & IN_OPEN) ++m_nOpens;
        if (event->mask & IN_MOVED_TO) ++m_nReplacements;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace marvik::test
