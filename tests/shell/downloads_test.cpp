// Downloads against the real browser engine and the index site's download route: where to
// save, the downloads window with its progress, cancel and folder buttons, the temporary
// name that only a complete download gives up for the chosen one, and what a hostile site's
// file name and a link in the way can and cannot do.
#include "marvik/res/resourceids.h"
#include "marvik/shell/app/browserprofile.h"
#include "marvik/shell/downloads/downloaditem.h"
#include "marvik/shell/downloads/downloadmanager.h"
#include "marvik/shell/downloads/downloadrow.h"
#include "marvik/shell/downloads/downloadwindow.h"
#include "marvik/shell/frame/commandactions.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/util/downloadname.h"
#include "tests/shell/guitestsupport.h"
#include "tools/index-site/downloadbody.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

using marvik::test::CProgramFixture;
using marvik::test::CTempDir;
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

// What the save dialog offered: its folder and the file it would save.
struct Offer {
  bool asked = false;
  QString folder;
  QString file;
};

// Starts the download of `path` in the active tab and answers the save dialog as it stands
// (`save`) or with Cancel, after noting what it offered.
Offer SaveAsOffered(CProgramFixture& program, const QString& path, bool save) {
  Offer offer;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || offer.asked) return;
    offer = {true, dialog->directory().absolutePath(), dialog->selectedFiles().value(0)};
    if (save) {
      static_cast<QDialog*>(dialog)->accept();
    } else {
      dialog->reject();
    }
  });
  program.Dismisser().SetPaused(true);
  answer.start(20);
  program.ActiveView()->Navigate2(QString::fromStdString(program.Site().Url()) + path);
  WaitFor([&] { return offer.asked && QApplication::activeModalWidget() == nullptr; });
  program.Dismisser().SetPaused(false);
  return offer;
}

// The site's download route sending `disposition` as its Content-Disposition header.
QString WithDisposition(const char* path, const QByteArray& disposition) {
  const QByteArray encoded = disposition.toPercentEncoding();
  return QString::fromLatin1(path) + QStringLiteral("&disposition=") + QString::fromLatin1(encoded.constData(), encoded.size());
}

// Points the browser profile's download folder at a temporary one for a test's lifetime.
class CDownloadFolder final {
 public:
  CDownloadFolder() : m_previous(BrowserProfile()->downloadPath()) {
    BrowserProfile()->setDownloadPath(Path());
  }
  ~CDownloadFolder() { BrowserProfile()->setDownloadPath(m_previous); }
  CDownloadFolder(const CDownloadFolder&) = delete;
  CDownloadFolder& operator=(const CDownloadFolder&) = delete;

  // Without the trailing "/".
  QString Path() const { return QDir(QString::fromStdString(m_dir.Path())).absolutePath(); }
  QString File(const QString& name) const { return Path() + QLatin1Char('/') + name; }

 private:
  CTempDir m_dir;
  QString m_previous;
};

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
  void hostileNamesStayInTheDownloadFolder();
  void linkAtThePartialNameIsNotFollowed();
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
  // The engine's own request, to see it end after the cancel.
  QPointer<QWebEngineDownloadRequest> request;
  QObject watching;
  QObject::connect(BrowserProfile(), &QWebEngineProfile::downloadRequested, &watching,
                   [&request](QWebEngineDownloadRequest* asked) { request = asked; });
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
  // The claimed temporary and, beside it, the engine's file that is renamed over it at the end.
  QCOMPARE(FilesNamed(program, "large.bin*"), (QStringList{QStringLiteral("large.bin.part"), QStringLiteral("large.bin.part.download")}));

  auto* cancel = row->findChild<QPushButton*>(QStringLiteral("cancel"));
  QVERIFY(!cancel->accessibleName().isEmpty());
  QTest::mouseClick(cancel, Qt::LeftButton);
  QCOMPARE(item->GetState(), CDownloadItem::State::Cancelled);
  QVERIFY(!cancel->isEnabled());
  QCOMPARE(row->findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("中止しました"));
  // The program removed its temporary itself, before the engine has had a chance to act.
  QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
  // Once the engine has ended the request and removed its own file, nothing has come back.
  QVERIFY(request != nullptr);
  QVERIFY(WaitFor([&] {
    return (request == nullptr || request->state() == QWebEngineDownloadRequest::DownloadCancelled) &&
           !QFile::exists(target + QStringLiteral(".part.download"));
  }));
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

// Whatever name a site suggests, the save dialog opens in the download folder with one plain
// name there: no climbing out, no absolute path, no control character, no hidden file.
void DownloadsTest::hostileNamesStayInTheDownloadFolder() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CDownloadFolder folder;
  const QByteArray longName = QByteArray(400, 'n') + ".txt";
  const struct {
    const char* name;
    QByteArray disposition;
    QString offered;
  } cases[] = {
      {"climbs into autostart", R"(attachment; filename="../.config/autostart/evil.desktop")", QStringLiteral("evil.desktop")},
      {"climbs far", R"(attachment; filename="../../../x.txt")", QStringLiteral("x.txt")},
      {"absolute", R"(attachment; filename="/etc/passwd")", QStringLiteral("passwd")},
      {"absolute folder of its own", R"(attachment; filename="/tmp/marvik-elsewhere/a.bin")", QStringLiteral("a.bin")},
      {"control characters", "attachment; filename*=UTF-8''a%01b%7Fc%C2%85%0A.txt", QStringLiteral("abc.txt")},
      {"hidden", R"(attachment; filename=".bashrc")", QStringLiteral("bashrc")},
      {"dot dot", R"(attachment; filename="..")", QStringLiteral("download")},
      {"only dots", R"(attachment; filename=".....")", QStringLiteral("download")},
      {"empty", R"(attachment; filename="")", QStringLiteral("name.bin")},
      {"400 bytes", "attachment; filename=\"" + longName + "\"",
       QString(qsizetype(marvik::kMaxDownloadNameBytes - 4), QLatin1Char('n')) + QStringLiteral(".txt")},
  };
  for (const auto& c : cases) {
    const Offer offer = SaveAsOffered(program, WithDisposition("download/name.bin?bytes=10", c.disposition), false);
    QVERIFY2(offer.asked, c.name);
    QVERIFY2(offer.folder == folder.Path(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), offer.folder)));
    QVERIFY2(offer.file == folder.File(c.offered), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), offer.file)));
  }
  QVERIFY(!QFile::exists(QStringLiteral("/tmp/marvik-elsewhere")));
  QCOMPARE(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
}

// A link already at the partial file's name, dangling towards a file it would create, is neither
// followed nor replaced: its target stays uncreated and the download completes under its name
// through the next partial name. The same goes for a link where the engine's own file beside
// the partial one would go.
void DownloadsTest::linkAtThePartialNameIsNotFollowed() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CDownloadFolder folder;
  CTempDir elsewhere;
  const QString victim = QString::fromStdString(elsewhere.File("victim.desktop"));
  const QString engineVictim = QString::fromStdString(elsewhere.File("engine.desktop"));
  QVERIFY(QFile::link(victim, folder.File(QStringLiteral("linked.bin.part"))));
  QVERIFY(QFile::link(engineVictim, folder.File(QStringLiteral("linked.bin.1.part.download"))));
  const size_t before = CDownloadManager::Instance()->Items().size();
  const Offer offer = SaveAsOffered(program, QStringLiteral("download/linked.bin?bytes=300007"), true);
  QCOMPARE(offer.file, folder.File(QStringLiteral("linked.bin")));
  QCOMPARE(CDownloadManager::Instance()->Items().size(), before + 1);
  CDownloadItem* item = CDownloadManager::Instance()->Items().back();
  QVERIFY(WaitFor([&] { return Ended(item); }));
  QCOMPARE(item->GetState(), CDownloadItem::State::Finished);
  QVERIFY(!QFileInfo::exists(victim));
  QVERIFY(!QFileInfo::exists(engineVictim));
  QVERIFY(QFileInfo(folder.File(QStringLiteral("linked.bin.part"))).isSymLink());
  const std::string expected = marvik::site::DownloadBytes(0, 300007);
  QCOMPARE(ReadAll(folder.File(QStringLiteral("linked.bin"))), QByteArray(expected.data(), qsizetype(expected.size())));
  QVERIFY(!QFileInfo(folder.File(QStringLiteral("linked.bin"))).isSymLink());
  QCOMPARE(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
           (QStringList{QStringLiteral("linked.bin"), QStringLiteral("linked.bin.1.part.download"),
                        QStringLiteral("linked.bin.part")}));
}

MARVIK_GUI_TEST_MAIN(DownloadsTest)
#include "downloads_test.moc"
