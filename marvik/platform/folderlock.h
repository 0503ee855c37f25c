#pragma once

#include <string>

namespace marvik {

// Lets one program at a time use a data folder: an exclusive lock (flock) on the file kFileName
// in it, held for as long as the object lives. The kernel drops the lock when the holder ends in
// any way, a crash or SIGKILL included, so a folder is never left locked; the file itself stays
// behind and means nothing on its own. The file is opened close-on-exec, so the helper processes
// the program starts do not keep the lock past it.
class CFolderLock final {
 public:
  enum class Result {
    kAcquired,     // this object holds the folder now
    kHeld,         // another holder has it (another program on the same folder)
    kUnavailable,  // the file cannot be made or locked (a read-only folder, a file system
                   // without locks): Problem() says why
  };

  static constexpr const char* kFileName = "marvik.lock";

  CFolderLock() = default;
  ~CFolderLock();
  CFolderLock(const CFolderLock&) = delete;
  CFolderLock& operator=(const CFolderLock&) = delete;

  // Tries once, without waiting, to lock `folder` (with or without its trailing "/"). Called
  // again while holding a folder it lets go of that one first.
  Result TryAcquire(const std::string& folder);
  bool IsHeld() const { return m_fd >= 0; }
  // Why the last TryAcquire gave kUnavailable (the system's words), otherwise "".
  const std::string& Problem() const { return m_strProblem; }

 private:
  void Release();

  int m_fd = -1;
  std::string m_strProblem;
};

}  // namespace marvik
