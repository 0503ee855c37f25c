// The browser engine's sandbox goes only for the super-user: the environment the browser
// engine reads at start, as set for each effective user id.
#include "marvik/shell/browserprofile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// The variables that switch the sandbox off, cleared around each case and restored after.
class BrowserSandboxTest : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS"};

  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      m_saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (m_saved[i]) {
        ::setenv(kNames[i], m_saved[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }
  static void ClearAll() {
    for (const char* name : kNames) ::unsetenv(name);
  }
  static std::string Value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "(unset)";
  }

 private:
  std::vector<std::optional<std::string>> m_saved;
};

TEST_F(BrowserSandboxTest, OnlyTheSuperUserLosesTheSandbox) {
  const struct {
    unsigned uid;
    const char* disableSandbox;
  } cases[] = {
      {0, "1"},
      {1, "(unset)"},  // daemon: a system user other than root
      {1000, "(unset)"},
      {65534, "(unset)"},  // nobody
      {4294967294u, "(unset)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uid);
    ClearAll();
    PrepareBrowserEngine(c.uid);
    EXPECT_EQ(Value("QTWEBENGINE_DISABLE_SANDBOX"), c.disableSandbox);
    EXPECT_EQ(Value("QTWEBENGINE_CHROMIUM_FLAGS"), "(unset)");
  }
}

}  // namespace
