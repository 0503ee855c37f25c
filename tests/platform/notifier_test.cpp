/*
 * Checks that texts reach whichever notifier is installed, and stderr when none is. The installed
 * notifier is global, so each test sets it back to null before it ends.
 */
#include "marvik/platform/notifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CRecordingNotifier final : public marvik::INotifier {
 public:
  void ShowMessage(const std::string& text) override { m_log.push_back("message: " + text); }
  void ShowStatusText(const std::string& text) override { m_log.push_back("status: " + text); }
  // One log for both kinds of text, so a test can check their order and not only their contents.
  std::vector<std::string> m_log;
};

TEST(NotifierTest, SetNotifierRoutesBothKindsOfText) {
  CRecordingNotifier recorder;
  marvik::SetNotifier(&recorder);
  marvik::Notifier().ShowStatusText("解析中...");
  marvik::Notifier().ShowMessage("解析に失敗しました。");
  // The recorder is a local variable, so it must be uninstalled before it goes out of scope.
  marvik::SetNotifier(nullptr);
  EXPECT_EQ(recorder.m_log, (std::vector<std::string>{"status: 解析中...", "message: 解析に失敗しました。"}));
}

TEST(NotifierTest, NullptrGoesBackToStderr) {
  CRecordingNotifier recorder;
  marvik::SetNotifier(&recorder);
  marvik::SetNotifier(nullptr);
  testing::internal::CaptureStderr();
  marvik::Notifier().ShowMessage("トップページのダウンロードに失敗しました。");
  marvik::Notifier().ShowStatusText("Done");
  const std::string err = testing::internal::GetCapturedStderr();
  // The recorder was installed a moment before, so an entry here would mean it was still in use.
  EXPECT_TRUE(recorder.m_log.empty());
  EXPECT_NE(err.find("トップページのダウンロードに失敗しました。"), std::string::npos) << err;
  EXPECT_NE(err.find("Done"), std::string::npos) << err;
}

}  // namespace
