// The downloader against answers meant to hurt it: a body or headers dripped a byte a second,
// a 304 that names no copy, and a copy that cannot be written.
#include "marvik/index/netdownloader.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using marvik::test::CIndexSiteProcess;
using marvik::test::CSmallDisk;
using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;
using Clock = std::chrono::steady_clock;

// Aborts `downloader` if it is still running after `limit`, so that a transfer that would never
// end cannot hang the test; the test then sees how long it took.
class CHangGuard final {
 public:
  CHangGuard(CNetDownloader& downloader, std::chrono::seconds limit)
      : m_thread([this, &downloader, limit] {
          std::unique_lock lock(m_mutex);
          if (!m_done.wait_for(lock, limit, [this] { return m_bDone; })) downloader.Abort();
        }) {}
  ~CHangGuard() {
    {
      std::lock_guard lock(m_mutex);
      m_bDone = true;
    }
    m_done.notify_all();
    m_thread.join();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_bDone = false;
  std::thread m_thread;  // last: it uses the members above
};

class HostileAnswerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_site = new CIndexSiteProcess(); }
  static void TearDownTestSuite() {
    delete s_site;
    s_site = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_site->IsRunning());
    s_site->ClearFaults();
  }
  void TearDown() override { s_site->ClearFaults(); }

  static CIndexSiteProcess* s_site;
  CTempDir m_dir;
};

CIndexSiteProcess* HostileAnswerTest::s_site = nullptr;

// A byte a second resets the receive time-out for ever; the low-speed limit, or the overall
// one, ends such a transfer as a failure, and the last good copy stays.
TEST_F(HostileAnswerTest, DrippingAnswersFailAtTheLowSpeedOrOverallLimit) {
  const struct {
    const char* name;
    const char* fault;
    CTransferLimits limits;
  } cases[] = {
      {"body, low-speed limit", "trickle:1000", {1024, 2, 0}},
      {"headers, low-speed limit", "trickle-headers:1000", {1024, 2, 0}},
      {"body, overall limit", "trickle:100", {0, 0, 2500}},
      {"headers, overall limit", "trickle-headers:100", {0, 0, 2500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(s_site->SetFault("/orvantis/", c.fault));
    const std::string copy = m_dir.File("copy.zel");
    WriteFileBytes(copy, "last good copy");
    CNetDownloader downloader;
    downloader.SetLimits(c.limits);
    const auto start = Clock::now();
    FileDownloadResult result;
    {
      CHangGuard guard(downloader, std::chrono::seconds(20));
      result = downloader.RevalidateIntoFile(s_site->TopUrl(), copy);
    }
    EXPECT_EQ(result, FileDownloadResult::kFailed);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15)) << "ended only by the test's guard";
    EXPECT_EQ(ReadFileBytes(copy), "last good copy");
    s_site->ClearFaults();
  }
}

// Limits set as defaults reach the downloaders made afterwards, such as those deep in the store.
TEST_F(HostileAnswerTest, DefaultLimitsApplyToNewDownloaders) {
  ASSERT_TRUE(s_site->SetFault("/orvantis/", "trickle:1000"));
  const CTransferLimits before = CNetDownloader::DefaultLimits();
  EXPECT_EQ(before.lowSpeedBytes, 1024);
  EXPECT_EQ(before.lowSpeedSeconds, 30);
  EXPECT_EQ(before.maxMilliseconds, 300000);
  CNetDownloader::SetDefaultLimits({1024, 2, 0});
  CNetDownloader shortened;
  CNetDownloader::SetDefaultLimits(before);
  std::string body;
  const auto start = Clock::now();
  {
    CHangGuard guard(shortened, std::chrono::seconds(20));
    EXPECT_EQ(shortened.DownloadToString(s_site->TopUrl(), body), 0);
  }
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
}

// "Not modified" confirms a copy only when the request named one by its validators; otherwise
// it is a failed download, and its empty body is written nowhere.
TEST_F(HostileAnswerTest, NotModifiedWithoutANamedCopyIsAFailedDownload) {
  ASSERT_TRUE(s_site->SetFault("/orvantis/", "status:304"));
  for (const bool oldCopy : {false, true}) {
    SCOPED_TRACE(oldCopy ? "over a copy without validators" : "no copy yet");
    const std::string copy = m_dir.File("copy.zel");
    std::filesystem::remove(copy);
    if (oldCopy) WriteFileBytes(copy, "last good copy");
    CNetDownloader downloader;
    EXPECT_EQ(downloader.RevalidateIntoFile(s_site->TopUrl(), copy), FileDownloadResult::kFailed);
    EXPECT_EQ(downloader.GetStatusCode(), 304);
    EXPECT_EQ(CNetDownloader().DownloadIntoFile(s_site->TopUrl(), copy), FileDownloadResult::kFailed);
    EXPECT_EQ(CNetDownloader().DownloadToFile(s_site->TopUrl(), copy), 0);
    EXPECT_EQ(std::filesystem::exists(copy), oldCopy);
    if (oldCopy) {
      EXPECT_EQ(ReadFileBytes(copy), "last good copy");
    }
  }
}

// A copy that cannot be written is no failed download: the result and the reason say so.
TEST_F(HostileAnswerTest, CopyThatCannotBeWrittenGivesTheReason) {
  ASSERT_TRUE(s_site->SetFault("/big", "big:300000"));
  // A folder too small for the page where the sandbox lets the test mount one (the test runs as
  // root), else a read-only folder.
  const CSmallDisk disk("size=64k");
  const bool small = disk.Mounted();
  if (!small) ::chmod(disk.Path().c_str(), 0555);
  const std::string reason = small ? "No space left on device" : "Permission denied";
  const std::string copy = disk.File("_big.zel");
  CNetDownloader revalidating;
  EXPECT_EQ(revalidating.RevalidateIntoFile(s_site->Url() + "big", copy), FileDownloadResult::kSaveFailed);
  EXPECT_EQ(revalidating.GetSaveError(), reason);
  CNetDownloader downloading;
  EXPECT_EQ(downloading.DownloadIntoFile(s_site->Url() + "big", copy), FileDownloadResult::kSaveFailed);
  EXPECT_EQ(downloading.GetSaveError(), reason);
  EXPECT_FALSE(std::filesystem::exists(copy));
  if (!small) ::chmod(disk.Path().c_str(), 0755);
}

}  // namespace
