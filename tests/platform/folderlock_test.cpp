// The data folder's lock between real processes: one holder at a time, and a holder that dies,
// however it dies, leaves the folder free.
#include "marvik/platform/folderlock.h"
#include "marvik/platform/peercredentials.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using marvik::CFolderLock;
using Result = CFolderLock::Result;

// Runs `body` in a child process and gives back its exit code (-1 when it did not exit).
template <typename Body>
int InChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int TryInChild(const std::string& folder) {
  return InChild([&] { return static_cast<int>(CFolderLock().TryAcquire(folder)); });
}

// A child that takes the lock on `folder`, starts `sleep` as a process of its own (the way the
// program starts its helpers) when `withHelper`, tells the parent through a pipe and waits to
// be killed. Returns its pid, or -1 when it could not take the lock.
pid_t StartHolder(const std::string& folder, bool withHelper, pid_t& helper) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    CFolderLock lock;
    char said = lock.TryAcquire(folder) == Result::kAcquired ? 'y' : 'n';
    pid_t started = 0;
    if (withHelper) {
      // The helper's copy of the pipe closes when its exec has run: until then it still has
      // every descriptor of the holder's.
      int execed[2];
      if (::pipe2(execed, O_CLOEXEC) != 0) ::_exit(1);
      if ((started = ::fork()) == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
      }
      ::close(execed[1]);
      char ignored;
      while (::read(execed[0], &ignored, 1) > 0) {
      }
    }
    if (::write(ready[1], &said, 1) != 1 || ::write(ready[1], &started, sizeof started) != sizeof started) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char said = 'n';
  helper = 0;
  const bool heard = ::read(ready[0], &said, 1) == 1 && ::read(ready[0], &helper, sizeof helper) == sizeof helper;
  ::close(ready[0]);
  if (heard && said == 'y') return pid;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

TEST(FolderLockTest, OneHolderAtATimeAcrossProcessesAndWithinOne) {
  const marvik::test::CTempDir data;
  {
    CFolderLock first;
    ASSERT_EQ(first.TryAcquire(data.Path()), Result::kAcquired);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_TRUE(std::filesystem::exists(data.File(CFolderLock::kFileName)));
    EXPECT_EQ(TryInChild(data.Path()), static_cast<int>(Result::kHeld));
    CFolderLock second;  // a second open of the file in the same process is refused as well
    EXPECT_EQ(second.TryAcquire(data.Path()), Result::kHeld);
    EXPECT_FALSE(second.IsHeld());
  }
  // The holder is gone; the file it left does not keep anybody out.
  EXPECT_EQ(TryInChild(data.Path()), static_cast<int>(Result::kAcquired));
}

// A holder killed with SIGKILL runs no clean-up, and helpers it started live on: the folder is
// free all the same.
TEST(FolderLockTest, KilledHolderLeavesTheFolderFreeEvenWhileItsHelperLives) {
  for (const bool withHelper : {false, true}) {
    SCOPED_TRACE(withHelper ? "with a helper process" : "alone");
    const marvik::test::CTempDir data;
    pid_t helper = 0;
    const pid_t holder = StartHolder(data.Path(), withHelper, helper);
    ASSERT_GT(holder, 0);
    CFolderLock lock;
    EXPECT_EQ(lock.TryAcquire(data.Path()), Result::kHeld);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(lock.TryAcquire(data.Path()), Result::kAcquired);
    if (helper > 0) {
      EXPECT_EQ(::kill(helper, 0), 0) << "the helper should still run";
      ::kill(helper, SIGKILL);
      ::waitpid(helper, nullptr, 0);  // a grandchild: reaped by init when this fails
    }
  }
}

TEST(FolderLockTest, FolderWithoutRoomForTheFileIsUnavailable) {
  const marvik::test::CTempDir data;
  CFolderLock lock;
  EXPECT_EQ(lock.TryAcquire(data.File("missing/folder")), Result::kUnavailable);
  EXPECT_NE(lock.Problem().find("missing/folder/marvik.lock"), std::string::npos) << lock.Problem();
  EXPECT_FALSE(lock.IsHeld());
  // A symbolic link put where the lock file goes is not followed.
  std::filesystem::create_symlink(data.File("elsewhere"), data.File(CFolderLock::kFileName));
  EXPECT_EQ(lock.TryAcquire(data.Path()), Result::kUnavailable);
  EXPECT_FALSE(std::filesystem::exists(data.File("elsewhere")));
}

TEST(PeerCredentialsTest, OnlyASocketOfTheSameUserPasses) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(marvik::PeerIsSameUser(pair[0]));
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_FALSE(marvik::PeerIsSameUser(pipeEnds[0]));  // not a socket
  EXPECT_FALSE(marvik::PeerIsSameUser(-1));
  for (const int fd : {pair[0], pair[1], pipeEnds[0], pipeEnds[1]}) ::close(fd);
}

}  // namespace
