// Kills statemarks_writer at random moments while it writes read marks, many times over, and
// checks after every kill that the database opens without a problem and holds every mark of
// every batch the writer had seen committed. The random moments come from a seed printed with
// any failure; MARVIK_CRASH_SEED=N repeats a run.
#include "marvik/platform/programpath.h"
#include "marvik/state/statedatabase.h"
#include "tests/crashsafe/markcontent.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

using namespace marvik::crashsafe;
using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

constexpr int kKills = 60;
// Opening the database takes a few milliseconds and a batch well under one, so kills land
// before the first batch, inside batches and between them.
constexpr int kMaxDelayUs = 30'000;

uint64_t Seed() {
  if (const char* text = std::getenv("MARVIK_CRASH_SEED")) return std::strtoull(text, nullptr, 10);
  return std::random_device{}();
}

int64_t LastCommitted(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  int64_t batch = -1;
  if (bytes.size() == sizeof batch) std::memcpy(&batch, bytes.data(), sizeof batch);
  return batch;
}

pid_t Spawn(const std::string& db, const std::string& progress, int64_t first) {
  const std::string program = marvik::ProgramDirectory() + "statemarks_writer";
  const std::string firstText = std::to_string(first);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(db.c_str()),
                  const_cast<char*>(progress.c_str()), const_cast<char*>(firstText.c_str()), nullptr};
  pid_t pid = -1;
  return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

TEST(MarkCrashTest, CommittedMarksSurviveEveryKill) {
  const uint64_t seed = Seed();
  SCOPED_TRACE("MARVIK_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> delayUs(0, kMaxDelayUs);
  CTempDir dir;
  const std::string db = dir.File(CStateDatabase::kFileName);
  const std::string progress = dir.File("progress");

  int64_t next = 0;  // the first batch of the next writer
  for (int kill = 0; kill < kKills && !testing::Test::HasFailure(); ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const int64_t before = next - 1;  // the last batch committed so far
    ASSERT_TRUE(WriteFileBytes(progress, std::string(reinterpret_cast<const char*>(&before), sizeof before)));
    const pid_t pid = Spawn(db, progress, next);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself, status " << status;

    const int64_t committed = LastCommitted(progress);
    CStateDatabase reopened(db);
    reopened.WaitForMarks();
    ASSERT_EQ(reopened.Problem(), "");
    for (int64_t batch = 0; batch <= committed; ++batch) {
      for (int i = 0; i < kMarksPerBatch; ++i) {
        // Batch b + 1 unmarks the first mark of batch b; after the last recorded batch the
        // next one may or may not have been committed before the kill.
        if (i == 0 && batch == committed) continue;
        ASSERT_EQ(reopened.IsRead(MarkUrl(batch, i)), i != 0) << "batch " << batch << " mark " << i;
      }
    }
    if (committed >= next) next = committed + 1;
  }
  EXPECT_GT(next, 0) << "no kill came after a committed batch";
}

}  // namespace
