#include "marvik/settings/appsettings.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Worker threads read settings while the UI thread sets them. Each value a reader sees must be
// one that was set as a whole; under ThreadSanitizer this also checks the lazy cache fills.
TEST(AppSettingsThreadsTest, GettersOnWorkersWhileTheUiThreadSets) {
  marvik::test::CTempDir dir;
  const std::string path = dir.File("data.ini");
  // Caches start unloaded, so the readers race to fill them from this file.
  ASSERT_TRUE(marvik::test::WriteFileBytes(
      path, "[Main]\r\nZelURL=http://a/\r\n[Tree]\r\nTreeView=Source\r\n[Headline]\r\nAutoCheck=enable\r\n"
            "[Web]\r\nReferer=a\r\n[WindowSize]\r\nTreeRight=0\r\nTreeBottom=0\r\n"));
  CAppSettings settings(path);

  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> torn{0};
  auto reader = [&] {
    do {
      const std::string url = settings.GetZelURL();
      if (url != "http://a/" && url != "http://b/") ++torn;
      const std::string referer = settings.GetReferer();
      if (referer != "a" && referer != "b") ++torn;
      const int view = settings.GetTreeView();
      if (view < 0 || view > 2) ++torn;
      // Set with right == bottom; top 0 makes every call read the four keys from the file.
      const CRect rc = settings.GetTreeRect();
      if (rc.right != rc.bottom) ++torn;
      settings.GetAutoCheck();
      ++reads;
    } while (!done);
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) workers.emplace_back(reader);

  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(settings.SetZelURL(i % 2 == 0 ? "http://b" : "http://a/"), 0);
    EXPECT_EQ(settings.SetReferer(i % 2 == 0 ? "b" : "a"), 0);
    EXPECT_EQ(settings.SetTreeView(i % 3), 0);
    EXPECT_EQ(settings.SetTreeRect(CRect{0, 0, i, i}), 0);
    EXPECT_EQ(settings.SetAutoCheck(i % 2), 0);
  }
  done = true;
  for (std::thread& worker : workers) worker.join();

  EXPECT_GE(reads.load(), 4);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(settings.GetZelURL(), "http://a/");
  EXPECT_EQ(CAppSettings(path).GetTreeRect(), (CRect{0, 0, 29, 29}));
}

}  // namespace
