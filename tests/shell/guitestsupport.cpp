/*
 * Drives the browser program from inside a test process and lets tests wait for its asynchronous
 * results. Almost everything rests on one polling wait that keeps events running, so page scripts,
 * focus changes and title changes can finish while the test stands still. A test enters through
 * the runner, which sets up platform, engine and profile, then builds a fixture, starts it, and
 * only after that uses the frame or view. A timer answers modal dialogs meanwhile, as the call
 * that opened one is blocked.
 */
#include "tests/shell/guitestsupport.h"

#include "marvik/shell/app/application.h"
#include "marvik/shell/app/browserprofile.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/tree/indextreebar.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>
#include <QWebEnginePage>
#include <cstdlib>

namespace marvik::test {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // The condition is tested before the deadline, so one that becomes true during the last 20 ms
  // pause still counts. It runs many times and must bear being repeated.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(20);
  }
  return true;
}

bool WaitForPostedWork() {
  bool reached = false;
  // The queued connection is essential: a direct call on this thread would set the flag at once,
  // ahead of the work already waiting.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
  return WaitFor([&] { return reached; });
}

QVariant Evaluate(CMarvik_mView* view, const QString& script) {
  QVariant result;
  bool done = false;
  // The script's result comes back through the event loop, which the wait below keeps running.
  view->page()->runJavaScript(script, [&](const QVariant& value) {
    result = value;
    done = true;
  });
  WaitFor([&] { return done; });
  return result;
}

// The selector lands between single quotes in the script, so it must contain none itself.
// Scrolling comes before measuring because the rectangle is relative to the visible part of the
// page. A left of 100 and a width of 51 give 125.5, cut to 125.
QPoint CentreOf(CMarvik_mView* view, const QString& selector) {
  const QVariantList box =
      Evaluate(view, QStringLiteral("(function(){var e=document.querySelector('%1'); if(!e) return [];"
                                    "e.scrollIntoView({block:'nearest'}); var r=e.getBoundingClientRect();"
                                    " return [r.left+r.width/2, r.top+r.height/2];})()")
                         .arg(selector))
          .toList();
  return box.size() == 2 ? QPoint(int(box[0].toDouble()), int(box[1].toDouble())) : QPoint();
}

bool ClickElement(CMarvik_mView* view, const QString& selector) {
  const QPoint at = CentreOf(view, selector);
  if (at.isNull() || view->focusProxy() == nullptr) return false;
  // The view's focus proxy is the widget that takes the input, so the click goes there and not to
  // the view.
  QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, at);
  return true;
}

bool FocusTree(CProgramFixture& program) {
  CMainFrame& frame = program.Frame();
  frame.activateWindow();
  // Qt reports a focus widget only for an active window, so activation has to be waited for first.
  if (!QTest::qWaitForWindowActive(&frame)) return false;
  QTreeView* tree = frame.TreeBar()->GetTreeCtrl();
  tree->setFocus(Qt::OtherFocusReason);
  if (!WaitFor([&] { return QApplication::focusWidget() == tree; })) return false;
  frame.OnIdle();
  return true;
}

CModalDismisser::CModalDismisser() {
  connect(&m_timer, &QTimer::timeout, this, &CModalDismisser::Poll);
  m_timer.start(50);
}

void CModalDismisser::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || m_bPaused) return;
  // A message box is a dialog too, so it must be tested first; otherwise its window title would be
  // recorded in place of its text.
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    m_texts.append(box->text());
    box->accept();
  } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    m_texts.append(dialog->windowTitle());
    dialog->accept();
  }
}

CProgramFixture::CProgramFixture(const std::string& dataIni, const std::vector<std::string>& siteArgs)
    : m_site(siteArgs) {
  ::setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
  // The site member is already constructed here, so its URL can be filled in before the program
  // reads the file.
  WriteFileBytes(m_data.File("data.ini"), WithSite(dataIni));
}

CProgramFixture::~CProgramFixture() {
  // The program goes first, while its site, folders and dialog dismisser still exist.
  m_app.reset();
  QTest::qWait(50);  // let deferred deletions run
}

std::string CProgramFixture::DefaultDataIni() {
  return "[Main]\r\nhome=Original_Setting\r\nHomeURL={SITE}start.html\r\nZelURL={SITE}orvantis/\r\n"
         "[Tree]\r\nTreeView=Double\r\nOpenMode=Selected\r\nDateFormat=%Y/%m/%d\r\n"
         "[Web]\r\nUserAgent=Marvik/1.0\r\nUserAgent-mode=Auto\r\n";
}

std::string CProgramFixture::WithSite(const std::string& text) const {
  std::string result = text;
  // The 6 is the length of "{SITE}". The URL goes in unchanged, so "{SITE}start.html" relies on it
  // ending in a slash.
  for (size_t at; (at = result.find("{SITE}")) != std::string::npos;) result.replace(at, 6, m_site.Url());
  return result;
}

bool CProgramFixture::Start(const QStringList& arguments) {
  // Created here and not in the constructor, so a test can alter the data folder beforehand.
  // Frame, App and ActiveView need this call first.
  m_app = std::make_unique<CMarvik_mApp>();
  return m_app->InitInstance(arguments);
}

CMainFrame& CProgramFixture::Frame() { return *m_app->MainFrame(); }

CMarvik_mView* CProgramFixture::ActiveView() { return Frame().GetActiveView(); }

bool CProgramFixture::WaitForTitle(const QString& title) {
  // The active view is fetched anew at each poll, since there may be none yet or another tab may
  // take over.
  return WaitFor([&] { return ActiveView() != nullptr && ActiveView()->title() == title; });
}

namespace {

void CollectLeafRows(const QAbstractItemModel* model, const QModelIndex& node, QModelIndexList& out) {
  for (int row = 0; row < model->rowCount(node); ++row) {
    const QModelIndex child = model->index(row, 0, node);
    if (model->hasChildren(child)) {
      CollectLeafRows(model, child, out);
    } else {
      out.append(child);
    }
  }
}

}  // namespace

QModelIndexList LeafRows(const QAbstractItemModel* model) {
  QModelIndexList rows;
  // The invalid index stands for the root. With A holding a1 and a2, followed by a childless B,
  // the result is a1, a2, B.
  CollectLeafRows(model, QModelIndex(), rows);
  return rows;
}

QString SiteUrl(CProgramFixture& program, const char* path) {
  return QString::fromStdString(program.Site().Url()) + QLatin1String(path);
}

QWidget* FocusPage(CProgramFixture& program) {
  CMainFrame& frame = program.Frame();
  frame.activateWindow();
  if (!QTest::qWaitForWindowActive(&frame)) return nullptr;
  CMarvik_mView* view = program.ActiveView();
  view->setFocus(Qt::MouseFocusReason);
  // The proxy is looked up at each poll, as it may not exist at first.
  const bool focused = WaitFor([&] {
    return view->focusProxy() != nullptr && QApplication::focusWidget() == view->focusProxy();
  });
  return focused ? view->focusProxy() : nullptr;
}

QWidget* StartWithFocusInPage(CProgramFixture& program) {
  if (!program.Start() || !program.WaitForTitle(QStringLiteral("Orvantis demo"))) return nullptr;
  return FocusPage(program);
}

int RunGuiTests(int argc, char** argv, const std::function<int(int, char**)>& run) {
  // A test program may have chosen the offscreen platform with options (its screens) already.
  if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QStringLiteral("offscreen:"))) {
    // Must precede QApplication, whose constructor picks the platform plugin. Any value without
    // the "offscreen:" prefix is replaced.
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  PrepareBrowserEngine();
  QApplication app(argc, argv);
  CScopedDataDir profileHome;
  BrowserProfile();
  return run(argc, argv);
}

}  // namespace marvik::test
