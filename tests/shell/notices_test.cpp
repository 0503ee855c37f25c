// The notices window, the start-up notices check and the debug window in the running program.
#include "marvik/dialogs/debugdlg.h"
#include "marvik/dialogs/noticedlg.h"
#include "marvik/index/indexstore.h"
#include "marvik/res/resourceids.h"
#include "marvik/settings/appsettings.h"
#include "marvik/shell/app/application.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/tree/indextreebar.h"
#include "tests/shell/guitestsupport.h"
#include "tools/index-site/sitegenerator.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;

namespace {

const QString kNewsQuestion = QStringLiteral("バージョンアップしてます。\n情報を表示しますか？");

std::string DataIni(const std::string& autoCheck) {
  return "[Main]\r\nhome=Original_Setting\r\nHomeURL={SITE}start.html\r\nZelURL={SITE}orvantis/\r\n"
         "[Headline]\r\nMain={SITE}info.dat\r\n" +
         (autoCheck.empty() ? std::string() : "AutoCheck=" + autoCheck + "\r\n");
}

int QuestionsAsked(CProgramFixture& program) { return program.Dismisser().Texts().count(kNewsQuestion); }

int InfoRequests(CProgramFixture& program) {
  const std::string log = program.Site().ReadLog();
  int count = 0;
  for (size_t at = log.find("\"path\":\"/info.dat\""); at != std::string::npos;
       at = log.find("\"path\":\"/info.dat\"", at + 1)) {
    ++count;
  }
  return count;
}

template <typename T>
T* OpenWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<T*>(widget); window != nullptr && window->isVisible()) return window;
  }
  return nullptr;
}

}  // namespace

class NoticesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void startupCheckAsksOnceAndStoresTheId();
  void checkSwitchedOffMakesNoRequest_data();
  void checkSwitchedOffMakesNoRequest();
  void deadNoticesServerKeepsTheUiResponsive();
  void noticesCommandTogglesTheWindow();
  void errorAnswerKeepsTheLastGoodNotices();
  void errorAnswerIsNeverNews();
  void missingNoticesFileIsReported();
  void debugCommandTogglesTheWindow();
};

void NoticesTest::startupCheckAsksOnceAndStoresTheId() {
  CProgramFixture program(DataIni("enable"));
  QVERIFY(program.Start());
  QVERIFY(WaitFor([&] { return QuestionsAsked(program) == 1; }));
  CAppSettings settings(program.DataDir() + "data.ini");
  QCOMPARE(settings.GetHeadlineID(), marvik::site::CSiteGenerator::DefaultInfoStamp());
  // The same notices in a second tab: no question.
  program.Frame().RouteCommand(res::ID_FILE_NEW);
  QVERIFY(WaitFor([&] { return InfoRequests(program) == 2; }));
  QTest::qWait(300);
  QCOMPARE(QuestionsAsked(program), 1);
  // New notices: the next tab asks again.
  QVERIFY(program.Site().SetInfoStamp("2027/01/01 marvik 1.11"));
  program.Frame().RouteCommand(res::ID_FILE_NEW);
  QVERIFY(WaitFor([&] { return QuestionsAsked(program) == 2; }));
}

void NoticesTest::checkSwitchedOffMakesNoRequest_data() {
  QTest::addColumn<QString>("autoCheck");
  QTest::newRow("disable") << QStringLiteral("disable");
  QTest::newRow("missing") << QString();
  QTest::newRow("Enable is not enable") << QStringLiteral("Enable");
}

void NoticesTest::checkSwitchedOffMakesNoRequest() {
  QFETCH(QString, autoCheck);
  CProgramFixture program(DataIni(autoCheck.toStdString()));
  QVERIFY(program.Start());
  program.Frame().RouteCommand(res::ID_FILE_NEW);
  QVERIFY(WaitFor([&] { return !program.Frame().TreeBar()->IsLoading(); }));
  QTest::qWait(300);
  QCOMPARE(InfoRequests(program), 0);
  QCOMPARE(QuestionsAsked(program), 0);
}

// A notices server that never answers holds up neither the tab nor the event loop.
void NoticesTest::deadNoticesServerKeepsTheUiResponsive() {
  CProgramFixture program(DataIni("enable"), {"--fault", "/info.dat=stall:4000"});
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] { ++ticks; });
  ticker.start(20);
  QVERIFY(program.Start());
  QCOMPARE(program.Frame().MdiClient()->subWindowList().size(), 1);
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));  // the page loads meanwhile
  QTest::qWait(1000);
  QCOMPARE(QuestionsAsked(program), 0);  // the check still waits, and the event loop runs
  QVERIFY(ticks > 20);
  QVERIFY(WaitFor([&] { return QuestionsAsked(program) == 1; }, 15000));
}

void NoticesTest::noticesCommandTogglesTheWindow() {
  CProgramFixture program(DataIni("disable"));
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  frame.RouteCommand(res::ID_NOTICES);
  QVERIFY(WaitFor([] { return OpenWindow<CNoticeDlg>() != nullptr; }));
  CNoticeDlg* window = OpenWindow<CNoticeDlg>();
  QVERIFY(window->findChild<QTreeWidget*>(QString::number(res::IDC_NOTICES_TREE))->topLevelItemCount() > 0);
  QCOMPARE(QString::fromStdString(window->GetStamp()).isEmpty(), false);
  window->setGeometry(120, 90, 300, 260);
  frame.RouteCommand(res::ID_NOTICES);  // closes it and keeps its place
  QVERIFY(WaitFor([] { return OpenWindow<CNoticeDlg>() == nullptr; }));
  CAppSettings settings(program.DataDir() + "data.ini");
  const CRect place = settings.GetInfoRect();
  QCOMPARE(place.right - place.left, 300);
  QCOMPARE(place.bottom - place.top, 260);
  // The close box asks the frame to close it, so the next command opens a new one at once.
  frame.RouteCommand(res::ID_NOTICES);
  QVERIFY(WaitFor([] { return OpenWindow<CNoticeDlg>() != nullptr; }));
  QPointer<CNoticeDlg> closing = OpenWindow<CNoticeDlg>();
  closing->close();
  QVERIFY(WaitFor([&] { return closing.isNull(); }));
  frame.RouteCommand(res::ID_NOTICES);
  QVERIFY(WaitFor([] { return OpenWindow<CNoticeDlg>() != nullptr; }));
}

// An info.dat answered with an error page: the last good notices stay in the file and in the
// window, and no tab asks about them.
void NoticesTest::errorAnswerKeepsTheLastGoodNotices() {
  CProgramFixture program(DataIni("enable"));
  QVERIFY(program.Start());
  QVERIFY(WaitFor([&] { return QuestionsAsked(program) == 1; }));
  const std::string good = marvik::test::ReadFileBytes(program.DataDir() + "info.dat");
  QVERIFY(good.starts_with(marvik::site::CSiteGenerator::DefaultInfoStamp()));
  QVERIFY(program.Site().SetFault("/info.dat", "status:500"));
  program.Frame().RouteCommand(res::ID_FILE_NEW);
  QVERIFY(WaitFor([&] { return InfoRequests(program) == 2; }));
  QTest::qWait(300);
  QCOMPARE(QuestionsAsked(program), 1);
  QCOMPARE(CAppSettings(program.DataDir() + "data.ini").GetHeadlineID(),
           marvik::site::CSiteGenerator::DefaultInfoStamp());
  QCOMPARE(marvik::test::ReadFileBytes(program.DataDir() + "info.dat"), good);
  // The window fetches the file again and shows the last good notices.
  program.Frame().RouteCommand(res::ID_NOTICES);
  QVERIFY(WaitFor([] { return OpenWindow<CNoticeDlg>() != nullptr; }));
  QCOMPARE(InfoRequests(program), 3);
  QTreeWidget* tree = OpenWindow<CNoticeDlg>()->findChild<QTreeWidget*>(QString::number(res::IDC_NOTICES_TREE));
  QVERIFY(tree->topLevelItemCount() > 0);
  QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("お知らせ"));
}

// With no notices file yet, an error page is stored as any answer but is no news.
void NoticesTest::errorAnswerIsNeverNews() {
  CProgramFixture program(DataIni("enable"), {"--fault", "/info.dat=status:500"});
  QVERIFY(program.Start());
  QVERIFY(WaitFor([&] { return InfoRequests(program) == 1; }));
  program.Frame().RouteCommand(res::ID_FILE_NEW);
  QVERIFY(WaitFor([&] { return InfoRequests(program) == 2; }));
  QTest::qWait(300);
  QCOMPARE(QuestionsAsked(program), 0);
  QCOMPARE(CAppSettings(program.DataDir() + "data.ini").GetHeadlineID(), std::string());
}

// No notices file at all (the download fails and there is no earlier copy): the window opens
// empty, and a message box names the file that is missing.
void NoticesTest::missingNoticesFileIsReported() {
  CProgramFixture program(DataIni("disable"), {"--fault", "/info.dat=drop"});
  QVERIFY(program.Start());
  program.Frame().RouteCommand(res::ID_NOTICES);
  QVERIFY(WaitFor([] { return OpenWindow<CNoticeDlg>() != nullptr; }));
  const QString missing = QString::fromStdString(program.DataDir() + "info.dat\nファイルが見つかりません。");
  QVERIFY(WaitFor([&] { return program.Dismisser().Texts().contains(missing); }));
  QCOMPARE(OpenWindow<CNoticeDlg>()->findChild<QTreeWidget*>(QString::number(res::IDC_NOTICES_TREE))->topLevelItemCount(), 0);
}

void NoticesTest::debugCommandTogglesTheWindow() {
  CProgramFixture program(DataIni("disable"));
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QVERIFY(WaitFor([&] { return !frame.TreeBar()->IsLoading() && frame.GetIndexStore()->GetCount() > 0; }));
  frame.RouteCommand(res::ID_DEBUG_DIALOG);
  CDebugDlg* window = OpenWindow<CDebugDlg>();
  QVERIFY(window != nullptr);
  QCOMPARE(window->findChild<QLineEdit*>(QString::number(res::IDC_DEBUG_MAX_INDEX))->text(),
           QString::number(frame.GetIndexStore()->GetCount()));
  frame.RouteCommand(res::ID_DEBUG_DIALOG);
  QVERIFY(WaitFor([] { return OpenWindow<CDebugDlg>() == nullptr; }));
  frame.RouteCommand(res::ID_DEBUG_DIALOG);
  QVERIFY(OpenWindow<CDebugDlg>() != nullptr);
  QPointer<CDebugDlg> closing = OpenWindow<CDebugDlg>();
  closing->close();  // the close box tells the frame, which deletes the window
  QVERIFY(WaitFor([&] { return closing.isNull(); }));
  frame.RouteCommand(res::ID_DEBUG_DIALOG);  // opens at once
  QVERIFY(OpenWindow<CDebugDlg>() != nullptr);
}

MARVIK_GUI_TEST_MAIN(NoticesTest)

#include "notices_test.moc"
