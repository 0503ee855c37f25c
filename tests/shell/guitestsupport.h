#pragma once

#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPoint>
#include <QVariant>
#include <QStringList>
#include <QTimer>

class QWidget;
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMarvik_mApp;
class CMainFrame;
class CMarvik_mView;

namespace marvik::test {

class CProgramFixture;

// Waits, processing events, until `done` holds or `timeoutMs` passes; returns `done()`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 15000);

// Waits until all that was posted to the UI thread before the call has run: a marker posted now
// comes after it. For work another thread handed over before it said it was done.
bool WaitForPostedWork();

// Runs `script` in the page of `view` and waits for its result.
QVariant Evaluate(CMarvik_mView* view, const QString& script);
// The centre of the page's first element that CSS `selector` matches, scrolled into view, in the
// view's coordinates; null when there is none.
QPoint CentreOf(CMarvik_mView* view, const QString& selector);
// A real mouse click on that element, as a person makes it: the page sees a user's gesture, which
// a script's own click() is not. False when there is no such element.
bool ClickElement(CMarvik_mView* view, const QString& selector);
// Gives the keyboard focus to the tree in the program's active window, with the commands' states
// (Stop among them) brought up to date, as they are before a key press; false when it did not take.
bool FocusTree(CProgramFixture& program);

// Accepts every modal dialog or message box that opens, remembering its text, so that a test
// never hangs on a question.
class CModalDismisser final : public QObject {
  Q_OBJECT

 public:
  CModalDismisser();
  QStringList Texts() const { return m_texts; }
  // While paused, a test answers the dialogs itself.
  void SetPaused(bool paused) { m_bPaused = paused; }

 private:
  void Poll();
  QTimer m_timer;
  QStringList m_texts;
  bool m_bPaused = false;
};

// The program in a test mode: its data in a temporary folder (data.ini written from
// `dataIni`), its per-user settings in another, and the demo index site on loopback.
class CProgramFixture {
 public:
  explicit CProgramFixture(const std::string& dataIni = DefaultDataIni(),
                           const std::vector<std::string>& siteArgs = {});
  ~CProgramFixture();

  // A data.ini for the site: start page, index URL, headers, as the demo uses.
  static std::string DefaultDataIni();
  // Replaces {SITE} in a data.ini text by the site's root URL.
  std::string WithSite(const std::string& text) const;

  // Starts the application with `arguments`; the result of InitInstance.
  bool Start(const QStringList& arguments = {});
  CMarvik_mApp& App() { return *m_app; }
  CMainFrame& Frame();
  CMarvik_mView* ActiveView();
  CIndexSiteProcess& Site() { return m_site; }
  CModalDismisser& Dismisser() { return m_dismisser; }
  const std::string& DataDir() const { return m_data.Path(); }
  // Waits until the active view's page title is `title`.
  bool WaitForTitle(const QString& title);

 private:
  CScopedDataDir m_data;
  CTempDir m_config;
  CIndexSiteProcess m_site;
  CModalDismisser m_dismisser;
  std::unique_ptr<CMarvik_mApp> m_app;
};

// The rows of `model` without children (a tree's articles), in the tree's order, depth first.
QModelIndexList LeafRows(const QAbstractItemModel* model);

// The address of `path` on the program's index site.
QString SiteUrl(CProgramFixture& program, const char* path);

// Gives the keyboard focus to the active tab's page, as a click into it does, and returns the
// widget that then has it (the engine's render widget, the view's focus proxy); null when the
// window or the page cannot take it.
QWidget* FocusPage(CProgramFixture& program);

// Starts the program on the demo's start page ("Orvantis demo") and gives that page the focus;
// the page's focus widget, or null.
QWidget* StartWithFocusInPage(CProgramFixture& program);

// Runs the Qt Test functions of `test` the way every GUI test program does: offscreen, with the
// browser engine prepared and one browser profile for the whole run in a folder of its own.
int RunGuiTests(int argc, char** argv, const std::function<int(int, char**)>& run);

}  // namespace marvik::test

// The main() of a GUI test program whose test class is `TestClass`.
#define MARVIK_GUI_TEST_MAIN(TestClass)                                          \
  int main(int argc, char** argv) {                                              \
    return marvik::test::RunGuiTests(argc, argv, [](int count, char** values) { \
      TestClass test;                                                            \
      return QTest::qExec(&test, count, values);                                 \
    });                                                                          \
  }
