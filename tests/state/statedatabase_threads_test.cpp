// Writes to the state database from several threads at once, then a reopen: every change is on
// disk once, in the order each thread made it.
#include "marvik/state/statedatabase.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using marvik::test::CTempDir;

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

// Marks are read back by two readers, one from each end of the addresses, that meet somewhere in
// between: every mark comes back, and only once (unmarking each once leaves none), whether
// either reader gets far or the table is too small for both.
TEST(StateDatabaseThreadsTest, EveryMarkComesBackOnceWhateverTheCount) {
  for (const int count : {0, 1, 2, 255, 256, 257, 20000}) {
    SCOPED_TRACE(count);
    CTempDir dir;
    const std::string path = dir.File(CStateDatabase::kFileName);
    auto url = [](int i) { return "http://site.example/articles/" + std::to_string(i) + ".html"; };
    {
      CStateDatabase db(path);
      for (int i = 0; i < count; ++i) db.SetRead(url(i), true);
    }
    {
      CStateDatabase db(path);
      ASSERT_EQ(db.ReadCount(), static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) ASSERT_TRUE(db.IsRead(url(i))) << i;
      for (int i = 0; i < count; ++i) db.SetRead(url(i), false);
      EXPECT_EQ(db.ReadCount(), 0u);
      for (int i = 0; i < count; ++i) ASSERT_FALSE(db.IsRead(url(i))) << i;
    }
    EXPECT_EQ(CStateDatabase(path).ReadCount(), 0u);
  }
}

}  // namespace
