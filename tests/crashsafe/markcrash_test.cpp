// Kills statemarks_writer at random moments while it writes read marks, many times over, and
// checks after every kill that the database opens without a problem and holds every mark of
// every batch the writer had seen committed; and kills it while it brings a file of the version
// before the marks' hash blobs up to date, which must keep every mark the file held. The random
// moments come from a seed printed with any failure; MARVIK_CRASH_SEED=N repeats a run.
#include "marvik/platform/programpath.h"
#include "marvik/state/statedatabase.h"
#include "tests/crashsafe/markcontent.h"
#include "tests/state/markrows.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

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
using marvik::test::InsertMarkRows;
using marvik::test::kVersionTwoTables;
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

// Spawns the writer on `db` from batch `next`, kills it after `delayUs` and gives the last batch
// it recorded as committed.
int64_t RunAndKill(const std::string& db, const std::string& progress, int64_t next, int delayUs) {
  const int64_t before = next - 1;  // the last batch committed so far
  EXPECT_TRUE(WriteFileBytes(progress, std::string(reinterpret_cast<const char*>(&before), sizeof before)));
  const pid_t pid = Spawn(db, progress, next);
  EXPECT_GT(pid, 0);
  if (pid <= 0) return before;
  std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
  ::kill(pid, SIGKILL);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself, status " << status;
  return LastCommitted(progress);
}

// Every mark of the batches up to `committed` is as the writer left it.
void ExpectCommittedBatches(const CStateDatabase& reopened, int64_t committed) {
  for (int64_t batch = 0; batch <= committed; ++batch) {
    for (int i = 0; i < kMarksPerBatch; ++i) {
      // Batch b + 1 unmarks the first mark of batch b; after the last recorded batch the
      // next one may or may not have been committed before the kill.
      if (i == 0 && batch == committed) continue;
      ASSERT_EQ(reopened.IsRead(MarkUrl(batch, i)), i != 0) << "batch " << batch << " mark " << i;
    }
  }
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
    const int64_t committed = RunAndKill(db, progress, next, delayUs(random));
    ASSERT_FALSE(testing::Test::HasFailure());
    CStateDatabase reopened(db);
    reopened.WaitForMarks();
    ASSERT_EQ(reopened.Problem(), "");
    ExpectCommittedBatches(reopened, committed);
    if (committed >= next) next = committed + 1;
  }
  EXPECT_GT(next, 0) << "no kill came after a committed batch";
}

// A file of the version before the hash blobs: `count` marks in address rows only, made with that
// version's statements.
std::string OldMarkUrl(int i) { return "http://127.0.0.1/orvantis/article/old-" + std::to_string(i) + ".html"; }

void MakeVersionTwoFile(const std::string& path, int count) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  const std::string schema = std::string(kVersionTwoTables) + "PRAGMA journal_mode = WAL; PRAGMA user_version = 2;";
  ASSERT_EQ(sqlite3_exec(raw, schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  InsertMarkRows(path, count, OldMarkUrl);
}

// The first start on an old file makes the hash blobs from every address, in one transaction on
// the writer thread, while marks already queue behind it. Killed before, during or after that (the
// blobs of 60,000 marks take about 20 ms after the open), the file still opens with every mark it
// held and every batch committed.
TEST(MarkCrashTest, KilledWhileAnOldFileIsBroughtUpToDateKeepsEveryMark) {
  constexpr int kOldMarks = 60000;
  constexpr int kMigrationKills = 8;
  constexpr int kMaxMigrationDelayUs = 50'000;
  const uint64_t seed = Seed();
  SCOPED_TRACE("MARVIK_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> delayUs(0, kMaxMigrationDelayUs);
  for (int kill = 0; kill < kMigrationKills && !testing::Test::HasFailure(); ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    CTempDir dir;
    const std::string db = dir.File(CStateDatabase::kFileName);
    ASSERT_NO_FATAL_FAILURE(MakeVersionTwoFile(db, kOldMarks));
    const int64_t committed = RunAndKill(db, dir.File("progress"), 0, delayUs(random));
    ASSERT_FALSE(testing::Test::HasFailure());
    CStateDatabase reopened(db);
    reopened.WaitForMarks();
    ASSERT_EQ(reopened.Problem(), "");
    for (int i = 0; i < kOldMarks; ++i) ASSERT_TRUE(reopened.IsRead(OldMarkUrl(i))) << i;
    ExpectCommittedBatches(reopened, committed);
  }
}

}  // namespace
