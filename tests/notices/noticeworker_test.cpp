// The notices' own thread: jobs one after another in the order posted, and an end that waits for
// the running job, drops the waiting ones and, after CNetDownloader::Shutdown, does not wait for
// a download in flight.
#include "marvik/notices/noticeworker.h"
#include "marvik/index/netdownloader.h"
#include "marvik/notices/noticefile.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using marvik::test::CIndexSiteProcess;
using marvik::test::CScopedDataDir;

constexpr auto kBound = std::chrono::seconds(30);

TEST(NoticeWorkerTest, RunsJobsInTheOrderPostedOnOneThreadOfItsOwn) {
  CNoticeWorker worker;
  std::vector<int> order;  // written by the worker only, read once the last job is done
  std::vector<std::thread::id> threads;
  std::promise<void> last;
  constexpr int kJobs = 20;
  for (int i = 0; i < kJobs; ++i) {
    worker.Post([&, i] {
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
      // A job may queue another behind the rest. The last one does, since the first could run
      // before the others are posted.
      if (i == kJobs - 1) worker.Post([&] { last.set_value(); });
    });
  }
  ASSERT_EQ(last.get_future().wait_for(kBound), std::future_status::ready);
  ASSERT_EQ(order.size(), static_cast<size_t>(kJobs));
  for (int i = 0; i < kJobs; ++i) {
    EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(threads[static_cast<size_t>(i)], threads[0]);
  }
  EXPECT_NE(threads[0], std::this_thread::get_id());
}

TEST(NoticeWorkerTest, DestructionWaitsForTheRunningJobAndDropsTheWaitingOnes) {
  std::promise<void> started;
  std::atomic<bool> finished{false};
  std::atomic<bool> waitingRan{false};
  {
    CNoticeWorker worker;
    worker.Post([&] {
      started.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      finished = true;
    });
    worker.Post([&] { waitingRan = true; });
    ASSERT_EQ(started.get_future().wait_for(kBound), std::future_status::ready);
  }
  EXPECT_TRUE(finished);
  EXPECT_FALSE(waitingRan);
}

// The main window closing: the downloads are shut down, then the thread is joined. The download
// in flight fails rather than waiting out the server's stall and writing the file, so the earlier
// info.dat stays.
TEST(NoticeWorkerTest, ShutdownEndsADownloadInFlightBeforeTheJoin) {
  CScopedDataDir data;
  CIndexSiteProcess site;
  ASSERT_TRUE(site.IsRunning());
  ASSERT_TRUE(site.SetFault("/info.dat", "stall:5000"));
  ASSERT_TRUE(marvik::test::WriteFileBytes(data.File("info.dat"), "earlier\r\n"));
  std::promise<void> started;
  std::optional<FileDownloadResult> result;
  {
    CNoticeWorker worker;
    worker.Post([&] {
      started.set_value();
      result = CNoticeFile::Download(site.Url() + "info.dat", data.File("info.dat"));
    });
    ASSERT_EQ(started.get_future().wait_for(kBound), std::future_status::ready);
    // In flight: the server has the request and holds its answer back.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (site.ReadLog().find("\"path\":\"/info.dat\"") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CNetDownloader::Shutdown();
  }
  CNetDownloader::Resume();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, FileDownloadResult::kFailed);
  EXPECT_EQ(marvik::test::ReadFileBytes(data.File("info.dat")), "earlier\r\n");
}

}  // namespace
