// Writes to the state database from several threads at once, then a reopen: every change is on
// disk once, in the order each thread made it.
#include "marvik/state/statedatabase.h"

#include "tests/state/markrows.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using marvik::test::CTempDir;
using marvik::test::InsertMarkRows;

constexpr int kThreads = 6;
constexpr int kRounds = 40;

std::string Host(int thread) { return "host" + std::to_string(thread) + ".example"; }
double Factor(int round) { return 0.25 + 0.05 * round; }

TEST(StateDatabaseThreadsTest, WritesFromSeveralThreadsAllArrive) {
  CTempDir dir;
  const std::string path = dir.File(CStateDatabase::kFileName);
  {
    CStateDatabase db(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&db, t] {
        for (int r = 0; r < kRounds; ++r) {
          db.SetZoom(Host(t), Factor(r));
          db.AddAddress("http://" + Host(t) + "/" + std::to_string(r % 8));
          db.SetRead("http://" + Host(t) + "/article/" + std::to_string(r), true);
          if (r % 3 == 0) db.SetRead("http://" + Host(t) + "/article/" + std::to_string(r), false);
          (void)db.IsRead("http://" + Host((t + 1) % kThreads) + "/article/" + std::to_string(r));
          db.SaveSession({{{"http://" + Host(t) + "/", "t" + std::to_string(t), std::string(64, 'x')}}, 0});
          (void)db.Zoom(Host((t + 1) % kThreads));
          (void)db.Addresses();
          if (r % 10 == 0) db.Flush();
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  CStateDatabase db(path);
  db.WaitForMarks();
  EXPECT_EQ(db.Problem(), "");
  for (int t = 0; t < kThreads; ++t) EXPECT_DOUBLE_EQ(db.Zoom(Host(t)), Factor(kRounds - 1)) << t;
  const std::vector<std::string> addresses = db.Addresses();
  EXPECT_EQ(addresses.size(), static_cast<size_t>(kThreads * 8));
  EXPECT_EQ(std::set<std::string>(addresses.begin(), addresses.end()).size(), addresses.size());
  ASSERT_EQ(db.Session().tabs.size(), 1u);
  for (int t = 0; t < kThreads; ++t) {
    for (int r = 0; r < kRounds; ++r) {
      EXPECT_EQ(db.IsRead("http://" + Host(t) + "/article/" + std::to_string(r)), r % 3 != 0) << t << " " << r;
    }
  }
}

// Builds read snapshots on their threads while marks change on others: each snapshot stays as
// it was taken (every mark of a round it saw complete is there).
TEST(StateDatabaseThreadsTest, SnapshotsReadWhileMarksChange) {
  CTempDir dir;
  CStateDatabase db(dir.File(CStateDatabase::kFileName));
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&db, t] {
      for (int r = 0; r < kRounds * 5; ++r) db.SetRead("http://" + Host(t) + "/" + std::to_string(r), r % 4 != 3);
    });
  }
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&db] {
      for (int r = 0; r < kRounds; ++r) {
        const auto snapshot = db.ReadSnapshot();
        const bool first = snapshot->IsRead("http://" + Host(0) + "/0");
        for (int again = 0; again < 3; ++again) EXPECT_EQ(snapshot->IsRead("http://" + Host(0) + "/0"), first);
        (void)snapshot->IsRead("http://" + Host(1) + "/" + std::to_string(r));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const auto snapshot = db.ReadSnapshot();
  for (int t = 0; t < 2; ++t) {
    for (int r = 0; r < kRounds * 5; ++r) EXPECT_EQ(snapshot->IsRead("http://" + Host(t) + "/" + std::to_string(r)), r % 4 != 3);
  }
}

// The address of the article numbered i, for the marks of these tests.
std::string MarkUrl(int i) { return "http://site.example/articles/" + std::to_string(i) + ".html"; }

// Marks are read back from their hash blobs: every mark comes back, and only once (unmarking each
// once leaves none), from no blob, one blob, a few, and thousands of them (several to a bucket).
TEST(StateDatabaseThreadsTest, EveryMarkComesBackOnceWhateverTheCount) {
  for (const int count : {0, 1, 2, 255, 256, 257, 20000}) {
    SCOPED_TRACE(count);
    CTempDir dir;
    const std::string path = dir.File(CStateDatabase::kFileName);
    {
      CStateDatabase db(path);
      for (int i = 0; i < count; ++i) db.SetRead(MarkUrl(i), true);
    }
    {
      CStateDatabase db(path);
      ASSERT_EQ(db.ReadCount(), static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) ASSERT_TRUE(db.IsRead(MarkUrl(i))) << i;
      for (int i = 0; i < count; ++i) db.SetRead(MarkUrl(i), false);
      EXPECT_EQ(db.ReadCount(), 0u);
      for (int i = 0; i < count; ++i) ASSERT_FALSE(db.IsRead(MarkUrl(i))) << i;
    }
    EXPECT_EQ(CStateDatabase(path).ReadCount(), 0u);
  }
}

// --- While the marks are read in the background ---

// A file of `count` marks, url(0) to url(count - 1), made with the program's schema and filled in
// one transaction (far quicker than the program's own path, which is not what these tests are
// about). Only the address rows are written, as a file of the version before the hash blobs holds
// them: the start reads every address and makes the blobs, the longest read a start can have, so
// that it goes on for a while after the constructor returns.
constexpr int kFileMarks = 60000;

void MakeMarks(const std::string& path, int count) {
  { CStateDatabase schema(path); }
  InsertMarkRows(path, count, MarkUrl);
}

// What the marks are once a set of changes made while the file's marks are read wins over them.
struct Expected {
  std::set<int> read;
  std::set<int> unread;
};

// Changes made from two threads as soon as the database is open, while the writer reads the
// file's marks: unmarks of marks in the file, marks of addresses it does not hold, marks it holds
// already, and a mark changed twice. They win over what the read brings, are counted once, and
// reach the file.
TEST(StateDatabaseThreadsTest, MarksMadeWhileTheMarksAreReadWinOverTheFile) {
  CTempDir dir;
  const std::string path = dir.File(CStateDatabase::kFileName);
  MakeMarks(path, kFileMarks);
  Expected expected;
  for (int i = 0; i < 2000; ++i) {
    if (i % 10 == 0) {
      expected.unread.insert(i);
    } else if (i % 10 == 1) {
      expected.read.insert(i);  // marked again: it is in the file already
    }
    expected.read.insert(kFileMarks + i);
  }
  expected.read.insert(5);  // unmarked, then marked again
  expected.unread.erase(5);
  const size_t count = kFileMarks - expected.unread.size() + 2000;
  auto check = [&](const CStateDatabase& db) {
    for (const int i : expected.read) ASSERT_TRUE(db.IsRead(MarkUrl(i))) << i;
    for (const int i : expected.unread) ASSERT_FALSE(db.IsRead(MarkUrl(i))) << i;
    EXPECT_TRUE(db.IsRead(MarkUrl(kFileMarks - 1)));
    EXPECT_EQ(db.ReadCount(), count);
  };
  {
    CStateDatabase db(path);
    std::thread unmark([&db] {
      for (int i = 0; i < 2000; i += 10) db.SetRead(MarkUrl(i), false);
      db.SetRead(MarkUrl(5), false);
      db.SetRead(MarkUrl(5), true);
    });
    std::thread mark([&db] {
      for (int i = 0; i < 2000; ++i) {
        db.SetRead(MarkUrl(kFileMarks + i), true);
        if (i % 10 == 1) db.SetRead(MarkUrl(i), true);
      }
    });
    unmark.join();
    mark.join();
    db.WaitForMarks();
    check(db);
    const auto snapshot = db.ReadSnapshot();
    for (const int i : expected.unread) ASSERT_FALSE(snapshot->IsRead(MarkUrl(i))) << i;
    db.SetRead(MarkUrl(kFileMarks + 5000), true);  // folds the changes while the snapshot is held
    for (const int i : expected.read) ASSERT_TRUE(snapshot->IsRead(MarkUrl(i))) << i;
    EXPECT_FALSE(snapshot->IsRead(MarkUrl(kFileMarks + 5000)));
    db.SetRead(MarkUrl(kFileMarks + 5000), false);
  }
  CStateDatabase db(path);
  db.WaitForMarks();
  check(db);
}

// Snapshots taken before the marks are in, on several threads as tree builds take them: taking
// one never waits, and each look-up answers from every mark of the file.
TEST(StateDatabaseThreadsTest, SnapshotsTakenWhileTheMarksAreReadSeeThemAll) {
  CTempDir dir;
  const std::string path = dir.File(CStateDatabase::kFileName);
  MakeMarks(path, kFileMarks);
  CStateDatabase db(path);
  std::vector<std::shared_ptr<const CStateDatabase::CReadSnapshot>> early;
  for (int n = 0; n < 3; ++n) early.push_back(db.ReadSnapshot());
  std::vector<std::thread> builds;
  for (int t = 0; t < 3; ++t) {
    builds.emplace_back([&db, &early, t] {
      const auto own = db.ReadSnapshot();
      for (int i = t; i < kFileMarks; i += 7) {
        ASSERT_TRUE(own->IsRead(MarkUrl(i))) << i;
        ASSERT_TRUE(early[t]->IsRead(MarkUrl(i))) << i;
      }
      EXPECT_FALSE(early[t]->IsRead(MarkUrl(kFileMarks)));
    });
  }
  for (std::thread& build : builds) build.join();
  early.clear();
  EXPECT_EQ(db.ReadCount(), static_cast<size_t>(kFileMarks));
}

// The database closed at once, while its marks are still read (a window closed as it opens):
// the read gives up, the mark made meanwhile is written, and the file is as whole as before.
TEST(StateDatabaseThreadsTest, ClosedWhileTheMarksAreReadKeepsTheFileWhole) {
  CTempDir dir;
  const std::string path = dir.File(CStateDatabase::kFileName);
  MakeMarks(path, kFileMarks);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      CStateDatabase db(path);
      db.SetRead(MarkUrl(kFileMarks + round), true);
      if (round == 1) db.SetRead(MarkUrl(round), false);
      if (round == 2) (void)db.ReadSnapshot();  // one the build never looked into
    }
    CStateDatabase db(path);
    EXPECT_EQ(db.Problem(), "");
    EXPECT_EQ(db.ReadCount(), static_cast<size_t>(kFileMarks + round + 1) - (round >= 1 ? 1 : 0));
    EXPECT_TRUE(db.IsRead(MarkUrl(kFileMarks + round)));
    EXPECT_EQ(db.IsRead(MarkUrl(1)), round < 1);
  }
  EXPECT_FALSE(std::filesystem::exists(path + "-check"));
}

}  // namespace
