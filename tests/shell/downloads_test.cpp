// Downloads against the real browser engine and the index site's download route: where to
// save, the downloads window with its progress, cancel and folder buttons, and the temporary
// name that only a complete download gives up for the chosen one.
#include "marvik/res/resourceids.h"
#include "marvik/shell/browserview.h"
#include "marvik/shell/commandactions.h"
#include "marvik/shell/downloads/downloaditem.h"
#include "marvik/shell/downloads/downloadmanager.h"
#include "marvik/shell/downloads/downloadrow.h"
#include "marvik/shell/downloads/downloadwindow.h"
#include "marvik/shell/mainframe.h"
#include "tests/shell/guitestsupport.h"
#include "tools/index-site/downloadbody.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;

namespace {

// Receives what the program hands the desktop to open.
class CUrlCatcher final : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public Q_SLOTS:
  void handle(const QUrl& url) { urls.append(url); }
};

// Starts the download of `path` in the active tab and answers the save dialog with `target`;
// the new item, or null.
CDownloadItem* Download(CProgramFixture& program, const QString& path, const QString& target) {
  CDownloadManager* downloads = CDownloadManager::Instance();
  const size_t before = downloads->Items().size();
  // The dialog runs its own event loop inside the engine's request: a timer answers it there.
  bool asked = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || asked) return;
    asked = true;
    dialog->selectFile(target);
    static_cast<QDialog*>(dialog)->accept();  // as its save button does
  });
  program.Dismisser().SetPaused(true);
  answer.start(20);
  program.ActiveView()->Navigate2(QString::fromStdString(program.Site().Url()) + path);
  const bool added = WaitFor([&] { return downloads->Items().size() > before; });
  program.Dismisser().SetPaused(false);
  if (!asked || !added) return nullptr;
  return downloads->Items().back();
}

CDownloadRow* RowOf(CMainFrame& frame, const CDownloadItem* item) {
  return frame.DownloadWindow() != nullptr ? frame.DownloadWindow()->RowOf(item) : nullptr;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files of the program's data folder that match `pattern`.
QStringList FilesNamed(CProgramFixture& program, const char* pattern) {
  return QDir(QString::fromStdString(program.DataDir())).entryList({QString::fromLatin1(pattern)}, QDir::Files);
}

bool Ended(const CDownloadItem* item) { return item->GetState() != CDownloadItem::State::Running; }

}  // namespace

class DownloadsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup();
  void cancelledDownloadLeavesNoFile();
  void finishedDownloadHasExactlyTheBytes();
  void windowCommandAndFolderButton();
  void brokenDownloadLeavesNoFile();
};

// A test that failed half way leaves no download running into the next.
void DownloadsTest::cleanup() {
  for (CDownloadItem* item : CDownloadManager::Instance()->Items()) item->Cancel();
}

// Held half way by the site, the download shows its progress in the window that opened by
// itself; cancelled there, it leaves neither the file nor its temporary.
void DownloadsTest::cancelledDownloadLeavesNoFile() {
  CProgramFixture program;
  QVERIFY(program.Start());
  const QString target = QString::fromStdString(program.DataDir()) + QStringLiteral("large.bin");
  CDownloadItem* item = Download(program, QStringLiteral("download/large.bin?bytes=40000000&pause-at=6000000&pause-ms=60000"), target);
  QVERIFY(item != nullptr);
  QCOMPARE(item->FilePath(), target);
  QVERIFY(WaitFor([&] { return item->ReceivedBytes() >= 6000000; }));
  QCOMPARE(item->TotalBytes(), 40000000);

  CMainFrame& frame = program.Frame();
  QVERIFY(frame.DownloadWindow() != nullptr && frame.DownloadWindow()->isVisible());
  CDownloadRow* row = RowOf(frame, item);
  QVERIFY(row != nullptr);
  QCOMPARE(row->findChild<QLabel*>(QStringLiteral("name"))->text(), QStringLiteral("large.bin"));
  auto* bar = row->findChild<QProgressBar*>(QStringLiteral("progress"));
  QVERIFY(WaitFor([&] { return bar->value() == 150; }));  // 6 of 40 MB, in thousandths
  const QString status = row->findChild<QLabel*>(QStringLiteral("status"))->text();
  QVERIFY2(status.contains(QStringLiteral(" / ")), qPrintable(status));
  QVERIFY(!QFile::exists(target));
  QCOMPARE(FilesNamed(program, "large.bin*").size(), 1);  // the temporary

  auto* cancel = row->findChild<QPushButton*>(QStringLiteral("cancel"));
  QVERIFY(!cancel->accessibleName().isEmpty());
  QTest::mouseClick(cancel, Qt::LeftButton);
  QCOMPARE(item->GetState(), CDownloadItem::State::Cancelled);
  QVERIFY(!cancel->isEnabled());
  QCOMPARE(row->findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("中止しました"));
  QTest::qWait(300);  // the engine's own clean-up after a cancel writes nothing back
  QCOMPARE(FilesNamed(program, "large.bin*"), QStringList());
}

// A finished download takes the chosen name, with exactly the bytes the site sent, replacing
// a file of that name (the save dialog asked about it) and leaving no temporary.
void DownloadsTest::finishedDownloadHasExactlyTheBytes() {
  CProgramFixture program;
  QVERIFY(program.Start());
  const QString target = QString::fromStdString(program.DataDir()) + QStringLiteral("done.bin");
  CDownloadItem* item = Download(program, QStringLiteral("download/done.bin?bytes=3000017"), target);
  QVERIFY(item != nullptr);
  QVERIFY(WaitFor([&] { return Ended(item); }));
  QCOMPARE(item->GetState(), CDownloadItem::State::Finished);
  const std::string expected = marvik::site::DownloadBytes(0, 3000017);
  QCOMPARE(ReadAll(target), QByteArray(expected.data(), qsizetype(expected.size())));
  QCOMPARE(FilesNamed(program, "done.bin*"), QStringList{QStringLiteral("done.bin")});
  CDownloadRow* row = RowOf(program.Frame(), item);
  QVERIFY(row != nullptr);
  QCOMPARE(row->findChild<QProgressBar*>(QStringLiteral("progress"))->value(), 1000);
  QVERIFY(row->findChild<QLabel*>(QStringLiteral("status"))->text().startsWith(QStringLiteral("完了")));
}

// A connection that breaks off half way leaves no half file under the chosen name, nor in the
// engine's default folder, and the item says that it failed.
void DownloadsTest::brokenDownloadLeavesNoFile() {
  CProgramFixture program;
  QVERIFY(program.Start());
  const QString target = QString::fromStdString(program.DataDir()) + QStringLiteral("broken.bin");
  CDownloadItem* item = Download(program, QStringLiteral("download/broken.bin?bytes=5000000&cut-at=2000000"), target);
  QVERIFY(item != nullptr);
  const size_t items = CDownloadManager::Instance()->Items().size();
  QVERIFY(WaitFor([&] { return Ended(item); }));
  QCOMPARE(item->GetState(), CDownloadItem::State::Failed);
  // The engine's own attempts to start it over went on in the same item, asking nothing.
  QCOMPARE(CDownloadManager::Instance()->Items().size(), items);
  QCOMPARE(FilesNamed(program, "broken.bin*"), QStringList());
  const QDir engineDefault(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
  QCOMPARE(engineDefault.entryList({QStringLiteral("broken.bin*")}, QDir::Files), QStringList());
  CDownloadRow* row = RowOf(program.Frame(), item);
  QVERIFY(row != nullptr);
  QVERIFY(row->findChild<QLabel*>(QStringLiteral("status"))->text().startsWith(QStringLiteral("失敗しました")));
}

// The window comes back by the File menu's command, keeps the downloads of the run, and its
// folder button hands the desktop the folder of the file.
void DownloadsTest::windowCommandAndFolderButton() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  const QString target = QString::fromStdString(program.DataDir()) + QStringLiteral("small.bin");
  CDownloadItem* item = Download(program, QStringLiteral("download/small.bin?bytes=1000"), target);
  QVERIFY(item != nullptr);
  QVERIFY(WaitFor([&] { return Ended(item); }));
  frame.DownloadWindow()->close();
  QVERIFY(!frame.DownloadWindow()->isVisible());

  QAction* command = nullptr;
  for (QAction* action : frame.Commands().Actions(res::ID_VIEW_DOWNLOADS)) {
    if (action->associatedObjects().size() > 0 && action->isVisible()) command = action;
  }
  QVERIFY(command != nullptr);
  QCOMPARE(command->text(), QStringLiteral("ダウンロード(&D)"));
  QCOMPARE(command->statusTip(), QStringLiteral("ダウンロードの一覧を表示する"));
  frame.Commands().UpdateAll();
  QVERIFY(command->isEnabled());
  command->trigger();
  QVERIFY(frame.DownloadWindow()->isVisible());
  QCOMPARE(frame.DownloadWindow()->accessibleName(), QStringLiteral("ダウンロード"));
  // Every download of the run is listed, those of earlier windows too.
  QCOMPARE(frame.DownloadWindow()->findChildren<CDownloadRow*>().size(),
           qsizetype(CDownloadManager::Instance()->Items().size()));

  CUrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "handle");
  QTest::mouseClick(RowOf(frame, item)->findChild<QPushButton*>(QStringLiteral("openFolder")), Qt::LeftButton);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(QDir(QString::fromStdString(program.DataDir())).absolutePath())});
}

MARVIK_GUI_TEST_MAIN(DownloadsTest)
#include "downloads_test.moc"
