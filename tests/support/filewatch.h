#pragma once

#include <string>

namespace marvik::test {

// Counts, through inotify on its folder, what happens to one file: how often it is opened (by
// anybody, this process included) and how often another file is renamed onto its name, which is
// how an atomic write replaces it. The kernel queues each event inside the call that causes it,
// so the counts are complete as soon as that call has returned.
class CFileWatch final {
 public:
  // Watches the file named `name` in `folder`.
  CFileWatch(const std::string& folder, const std::string& name);
  ~CFileWatch();
  CFileWatch(const CFileWatch&) = delete;
  CFileWatch& operator=(const CFileWatch&) = delete;

  bool IsWatching() const { return m_fd >= 0; }
  // Opens of the file since the watch began.
  int Opens();
  // Renames onto the file's name since the watch began.
  int Replacements();

 private:
  void Drain();

  std::string m_strName;
  int m_fd = -1;
  int m_nOpens = 0;
  int m_nReplacements = 0;
};

}  // namespace marvik::test
