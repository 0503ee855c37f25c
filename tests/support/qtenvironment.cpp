#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One application object for the whole run of a GoogleTest program, on the offscreen platform:
// pixmaps, fonts, widgets and modal dialogs need it, a display is not needed.
class QtEnvironment final : public testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  char m_name[12] = "marvik_test";
  char* m_argv[2] = {m_name, nullptr};
  int m_argc = 1;
  std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
