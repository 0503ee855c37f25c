// The notices window over info.dat files in a temporary data folder, and the notices downloads
// and the start-up check against the real index site.
#include "marvik/dialogs/noticedlg.h"
#include "marvik/platform/codepage.h"
#include "marvik/platform/textfile.h"
#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"
#include "marvik/res/resourceids.h"
#include "marvik/settings/appsettings.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <optional>
#include <string>

using marvik::test::CIndexSiteProcess;
using marvik::test::CScopedDataDir;

namespace {

// The stamps and headline IDs the dialog and settings return are code page 932 bytes, so texts
// spelled in UTF-8 here pass through this before they go into a file or an expected value.
std::string Cp932(const char* utf8) { return marvik::Utf8ToCp932(utf8); }

// Stores `cp932` as info.dat the way a download does: in text mode.
void WriteInfo(const CScopedDataDir& data, const std::string& cp932) {
  // A failed QVERIFY returns from this helper alone: the test is marked failed, but the calling
  // function carries on.
  QVERIFY(marvik::WriteTextFile(data.File("info.dat"), cp932));
}

// The lookup goes by object name, which is the resource ID written in decimal; it gives null if no
// tree carries that name.
QTreeWidget* TreeOf(CNoticeDlg& dialog) { return dialog.findChild<QTreeWidget*>(QString::number(res::IDC_NOTICES_TREE)); }

// The tree as text: "text[open]{child,child}", top-level items separated by ",".
QString Render(const QTreeWidgetItem* item) {
  // Recursion makes one string out of a subtree, so a single comparison covers texts, order,
  // nesting and open state. An open heading h with the entry e gives "h[open]{e}"; an item without
  // children gets no braces.
  QString text = item->text(0);
  if (item->isExpanded()) text += QStringLiteral("[open]");
  if (item->childCount() == 0) return text;
  QStringList children;
  for (int i = 0; i < item->childCount(); ++i) children.append(Render(item->child(i)));
  return text + QLatin1Char('{') + children.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString Render(const QTreeWidget* tree) {
  QStringList items;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) items.append(Render(tree->topLevelItem(i)));
  return items.join(QLatin1Char(','));
}

// Matches the whole text at every depth and gives the first hit in tree order, or null when there
// is none. For a text that occurs twice this is the upper item.
QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& text) {
  return tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

// The template is measured in dialog units, whose pixel size depends on the dialog font, so the
// expected size is computed rather than written down. Callers use only the size; the origin is a
// filler.
QRect TemplateSize() {
  const res::DialogTemplate& notices = *res::FindDialogTemplate(res::kDialogNotices);
  return QRect(QPoint(0, 0), res::DialogUnitsToPixels(res::DialogFont(notices), notices.cx, notices.cy));
}

// Answers every message box that opens with `answer`, remembering caption, icon and text.
class CBoxAnswerer final {
 public:
  // The tests read Asked() straight after the double click, so a box has to be answered while that
  // click is still being handled. The timer does it from the box's own event loop, which means an
  // answerer must exist before the click.
  explicit CBoxAnswerer(QMessageBox::StandardButton answer) {
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // A box that is not shown yet is left for the next tick, and one already answered and hidden
      // is not recorded a second time.
      if (box == nullptr || !box->isVisible()) return;
      const bool question = box->icon() == QMessageBox::Question;
      // A question box gives "marvik_m|?|text", a box with another icon "marvik_m||text", so a
      // changed icon fails the comparison as well as a changed text.
      m_asked.append(box->windowTitle() + QLatin1Char('|') + (question ? QStringLiteral("?|") : QStringLiteral("|")) +
                     box->text());
      // The box must offer the button `answer`, since button() gives null for one it does not
      // have.
      box->button(answer)->click();
    });
    m_timer.start(20);
  }
  QStringList Asked() const { return m_asked; }

 private:
  QTimer m_timer;
  QStringList m_asked;
};

// A data.ini whose notices URL is the site's info.dat, with `headline` lines added.
void WriteSettings(const CScopedDataDir& data, const CIndexSiteProcess& site, const std::string& headline) {
  // The file is written byte for byte, so the CR LF ends are spelled out. `headline` lands inside
  // the [Headline] section and must therefore consist of whole key lines, each with its own line
  // end.
  const std::string ini = "[Headline]\r\nMain=" + site.Url() + "info.dat\r\n" + headline;
  QVERIFY(marvik::test::WriteFileBytes(data.File("data.ini"), ini));
}

// Counts the requests the site logged for this path, whoever made them: checks and window fetches
// alike, and also downloads that the site then broke off.
int InfoRequests(const CIndexSiteProcess& site) {
  const QString log = QString::fromStdString(site.ReadLog());
  return static_cast<int>(log.count(QStringLiteral("\"path\":\"/info.dat\"")));
}

// Runs CheckInBackground and waits for its answer; nullopt when none came, or when it came from
// inside the call (callers rely on it coming from the event loop).
std::optional<bool> CheckNow(CAppSettings& settings) {
  // The callback writes to a local variable, so its context is local too: after a timeout the
  // context dies with this call and a late answer has nowhere to go.
  QObject context;
  std::optional<bool> answer;
  CNoticeDlg::CheckInBackground(&settings, &context, [&](bool news) { answer = news; });
  // An empty optional equals neither true nor false, so an answer given too early fails the
  // caller's comparison just as a missing one does.
  if (answer.has_value()) return std::nullopt;
  if (!QTest::qWaitFor([&] { return answer.has_value(); }, 30000)) return std::nullopt;
  return answer;
}

// Headings, sub-headings, entries with links cut at the first "(", a link without ")", a text
// given twice, bytes that are not code page 932, a line served with CR LF, and a stamp line
// whose link is keyed like an entry.
std::string OutlineFixture() {
  // The "bad" line is joined on outside Cp932() because its raw bytes 0x85 0x40 could not come out
  // of a conversion from UTF-8 text. Lines without a leading "@", "*" or "+" are stamp lines;
  // there are three here, and the last one is the stamp the dialog reports.
  return Cp932(
             "stamp-1\n"
             "@お知らせ\n"
             "+最初の項目(http://a.example/1)\n"
             "\n"
             "+括弧(内)の項目(http://a.example/2)\n"
             "*サブ見出し\n"
             "+サブの項目(http://a.example/3\n"
             "+重複(http://a.example/old)\n"
             "+検索(http://a.example/検索)\n"
             "@Links(http://a.example/heading)\n"
             "+重複(http://a.example/new)\n") +
         "+bad\x85\x40(http://a.example/bad)\n" +
         Cp932(
             "+改行(http://a.example/crlf)\r\n"
             "+ews\n"
             "news(http://a.example/stamp)\n"
             "last-stamp\n");
}

}  // namespace

// QTest runs the private slots in the order declared, and a test with a matching _data function
// once for each row. Each run makes its own data folder, and its own site process where it
// downloads, so no info.dat, ID or request log carries over from one run to the next.
class NoticeDlgTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void outlineFollowsTheLineForms_data();
  void outlineFollowsTheLineForms();
  void doubleClickAsksBeforeOpeningTheLink_data();
  void doubleClickAsksBeforeOpeningTheLink();
  void openAppliesTheWindowRectangle_data();
  void openAppliesTheWindowRectangle();
  void treeFillsTheWindowAsItResizes();
  void bigNoticesShowTheirFirstEntriesAndSaySo();
  void escAndCloseBoxAskTheOwnerAndKeepTheRectangle_data();
  void escAndCloseBoxAskTheOwnerAndKeepTheRectangle();
  void checkStampComparesTheFirstLine_data();
  void checkStampComparesTheFirstLine();
  void fetchInBackgroundStoresTheSiteNotices();
  void checkInBackgroundReportsNewNoticesOnce_data();
  void checkInBackgroundReportsNewNoticesOnce();
  void checkInBackgroundWithoutNews_data();
  void checkInBackgroundWithoutNews();
  void overlappingChecksReportTheNewsOnce();
  void stalledDownloadLeavesTheEventLoopRunning();
  void answerForADestroyedContextIsDropped();
  void backgroundDownloadsRunInTurnOnTheirOwnThread();
};

// `present` tells a missing info.dat from an empty one; `outline` is in the form Render() gives,
// and `stamp` is compared as raw bytes.
void NoticeDlgTest::outlineFollowsTheLineForms_data() {
  QTest::addColumn<bool>("present");
  QTest::addColumn<QByteArray>("info");
  QTest::addColumn<QString>("outline");
  QTest::addColumn<QByteArray>("stamp");
  // Headings come up open and sub-headings closed, hence no "[open]" after サブ見出し. The blank line
  // and the stamp lines add no item, and the two bytes outside the code page show as one U+FFFD.
  QTest::newRow("levels, links, stamp") << true << QByteArray::fromStdString(OutlineFixture())
                                        << QStringLiteral(
                                               "お知らせ[open]{最初の項目,括弧,サブ見出し{サブの項目,重複,検索}},"
                                               "Links[open]{重複,bad\uFFFD,改行,ews}")
                                        << QByteArray("last-stamp");
  QTest::newRow("only a stamp") << true << QByteArray("v1\n") << QString() << QByteArray("v1");
  QTest::newRow("stamp with a link suffix")
      << true << QByteArray("@h\n+e\nnews(http://a.example/n)\n") << QStringLiteral("h[open]{e}") << QByteArray("news");
  // The second "*" goes under the heading again, not under the first sub-heading, while the entry
  // after it goes under the latest sub-heading. Without any stamp line the stamp is empty.
  QTest::newRow("sub-headings in a row are siblings")
      << true << QByteArray("@h\n*a\n*b\n+e\n") << QStringLiteral("h[open]{a,b{e}}") << QByteArray();
  // Before the first heading, entries and sub-headings stand at the top level, yet "+under" still
  // goes below "*sub". The "@h" ends that sub-heading, so "+e" lands directly under h.
  QTest::newRow("no parent yet: top level") << true << QByteArray("+lone\n*sub\n+under\n@h\n+e\n")
                                            << QStringLiteral("lone,sub{under},h[open]{e}") << QByteArray();
  // No file is an ordinary state: the window opens with an empty tree and an empty stamp.
  QTest::newRow("missing info.dat") << false << QByteArray() << QString() << QByteArray();
}

void NoticeDlgTest::outlineFollowsTheLineForms() {
  QFETCH(bool, present);
  QFETCH(QByteArray, info);
  QFETCH(QString, outline);
  QFETCH(QByteArray, stamp);
  CScopedDataDir data;
  if (present) WriteInfo(data, info.toStdString());
  CNoticeDlg dialog(nullptr, {});
  // Open() is what reads info.dat, so the file has to be in place before it.
  dialog.Open();
  QCOMPARE(Render(TreeOf(dialog)), outline);
  QCOMPARE(QByteArray::fromStdString(dialog.GetStamp()), stamp);
  QVERIFY(dialog.TruncatedNote()->isHidden());
}

// `answer` is the button pressed in the box, `opened` the URL handed to the open function (empty
// for none), and `toggles` whether the double click also changed the item's open state.
void NoticeDlgTest::doubleClickAsksBeforeOpeningTheLink_data() {
  QTest::addColumn<QString>("node");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<QString>("opened");
  QTest::addColumn<bool>("toggles");
  const int yes = QMessageBox::Yes;
  const int no = QMessageBox::No;
  QTest::newRow("entry, Yes") << QStringLiteral("最初の項目") << yes << true << QStringLiteral("http://a.example/1")
                              << false;
  QTest::newRow("entry, No") << QStringLiteral("最初の項目") << no << true << QString() << false;
  QTest::newRow("text cut at the first (")
      << QStringLiteral("括弧") << yes << true << QStringLiteral("内)の項目(http://a.example/2") << false;
  QTest::newRow("no closing )") << QStringLiteral("サブの項目") << yes << true << QStringLiteral("http://a.example/")
                                << false;
  // Links are kept by the item's text, so the later line replaces the earlier one's URL.
  // FindNode() picks the upper item, whose own line says /old, and the click still opens /new.
  QTest::newRow("same text twice: the last URL")
      << QStringLiteral("重複") << yes << true << QStringLiteral("http://a.example/new") << false;
  QTest::newRow("URL in code page 932") << QStringLiteral("検索") << yes << true
                                        << QStringLiteral("http://a.example/検索") << false;
  QTest::newRow("bytes outside code page 932")
      << QStringLiteral("bad\uFFFD") << yes << true << QStringLiteral("http://a.example/bad") << false;
  QTest::newRow("line served with CR LF")
      << QStringLiteral("改行") << yes << true << QStringLiteral("http://a.example/crlf") << false;
  // The key is the line without its first character, for stamp lines too: "news(...)" is stored
  // under "ews", and the entry "+ews", which has no link of its own, finds it.
  QTest::newRow("keyed by a stamp line") << QStringLiteral("ews") << yes << true
                                         << QStringLiteral("http://a.example/stamp") << false;
  // The question does not replace the tree's own reaction to a double click: the heading, open at
  // first, is closed afterwards.
  QTest::newRow("heading with a link, also collapses")
      << QStringLiteral("Links") << yes << true << QStringLiteral("http://a.example/heading") << true;
  QTest::newRow("sub-heading without a link only expands")
      << QStringLiteral("サブ見出し") << yes << false << QString() << true;
}

void NoticeDlgTest::doubleClickAsksBeforeOpeningTheLink() {
  QFETCH(QString, node);
  QFETCH(int, answer);
  QFETCH(bool, asked);
  QFETCH(QString, opened);
  QFETCH(bool, toggles);
  CScopedDataDir data;
  WriteInfo(data, OutlineFixture());
  QStringList opens;
  CNoticeDlg dialog(nullptr, [&](const QString& url) { opens.append(url); });
  dialog.Open();
  // Item rectangles and mouse events need a window that is laid out and on screen.
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QTreeWidget* tree = TreeOf(dialog);
  QTreeWidgetItem* item = FindNode(tree, node);
  QVERIFY(item != nullptr);
  // An item under a closed parent has no visible rectangle to click. The loop starts at the parent
  // so that the item's own open state, which is under test, stays untouched.
  for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent())
    parent->setExpanded(true);
  tree->scrollToItem(item);
  // Taken after the ancestors are opened and before the clicks, so the comparison at the end sees
  // only what the double click did.
  const bool wasExpanded = item->isExpanded();

  CBoxAnswerer answerer(static_cast<QMessageBox::StandardButton>(answer));
  // visualItemRect() is in viewport coordinates, so the clicks go to the viewport and not to the
  // tree widget.
  const QPoint at = tree->visualItemRect(item).center();
  // The view takes a double click only on the item it saw pressed before.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);

  // Comparing the whole list also catches a second box or one that should not have come up.
  QCOMPARE(answerer.Asked(), asked ? QStringList{QStringLiteral("marvik_m|?|開きますか？")} : QStringList());
  QCOMPARE(opens, opened.isEmpty() ? QStringList() : QStringList{opened});
  QCOMPARE(item->isExpanded() != wasExpanded, toggles);
}

void NoticeDlgTest::openAppliesTheWindowRectangle_data() {
  QTest::addColumn<QRect>("rectangle");  // left, top, right, bottom as data.ini keeps them
  QTest::addColumn<QRect>("expected");
  // The QRect only carries four edges: built from two corner points it gives back right 500 and
  // bottom 380 unchanged. In the CRect these edges are exclusive, so the window is 500 - 100 = 400
  // wide and 380 - 80 = 300 high.
  QTest::newRow("given rectangle") << QRect(QPoint(100, 80), QPoint(500, 380)) << QRect(100, 80, 400, 300);
  // A null expected rectangle stands for the template's size.
  QTest::newRow("keys missing: template size") << QRect(QPoint(0, 0), QPoint(0, 0)) << QRect();
  // The width of 290 does not help: a rectangle with one empty dimension is dropped as a whole.
  QTest::newRow("no height: template size") << QRect(QPoint(10, 10), QPoint(300, 10)) << QRect();
}

void NoticeDlgTest::openAppliesTheWindowRectangle() {
  QFETCH(QRect, rectangle);
  QFETCH(QRect, expected);
  CScopedDataDir data;
  CNoticeDlg dialog(nullptr, {});
  dialog.SetWindowRect(CRect{rectangle.left(), rectangle.top(), rectangle.right(), rectangle.bottom()});
  dialog.Open();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  if (expected.isNull()) {
    // Only the size is checked, as no position was given that the window would have to take.
    QCOMPARE(dialog.size(), TemplateSize().size());
  } else {
    QCOMPARE(dialog.geometry(), expected);
  }
  QCOMPARE(TreeOf(dialog)->geometry(), QRect(QPoint(0, 0), dialog.size()));
}

void NoticeDlgTest::treeFillsTheWindowAsItResizes() {
  CScopedDataDir data;
  CNoticeDlg dialog(nullptr, {});
  dialog.Open();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  dialog.resize(420, 310);
  // The tree may follow the window only when events are handled, so the comparison is retried from
  // the event loop.
  QTRY_COMPARE(TreeOf(dialog)->geometry(), QRect(0, 0, 420, 310));
  dialog.resize(150, 500);
  QTRY_COMPARE(TreeOf(dialog)->geometry(), QRect(0, 0, 150, 500));
}

// More entries than the window shows: the first ones, and a line under the tree that says so.
void NoticeDlgTest::bigNoticesShowTheirFirstEntriesAndSaySo() {
  CScopedDataDir data;
  // The stamp line makes no item, so the heading is the first item that counts towards the limit.
  std::string info = "stamp\n@" + Cp932("見出し") + "\n";
  for (int i = 0; i < 12000; ++i) info += "+entry " + std::to_string(i) + "\n";
  WriteInfo(data, info);
  CNoticeDlg dialog(nullptr, {});
  dialog.Open();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QTreeWidget* tree = TreeOf(dialog);
  QCOMPARE(tree->topLevelItemCount(), 1);
  // The limit of 10000 covers all items, the heading included, which leaves 9999 entries, numbered
  // 0 to 9998.
  QCOMPARE(tree->topLevelItem(0)->childCount(), 9999);
  QCOMPARE(tree->topLevelItem(0)->child(9998)->text(0), QStringLiteral("entry 9998"));
  const QLabel* note = dialog.TruncatedNote();
  QVERIFY(note->isVisible());
  QCOMPARE(note->text(), QStringLiteral("お知らせが大きすぎるため、最初の 10000 件だけを表示します。"));
  QVERIFY(!note->accessibleName().isEmpty());
  dialog.resize(420, 310);
  // QRect::bottom() is the last row inside, so a note at the foot of a window 310 high ends at
  // 309.
  QTRY_COMPARE(note->geometry().bottom(), 309);
  QCOMPARE(note->width(), 420);
  // The tree ends exactly where the note begins, so the note takes its height from the tree and
  // covers no entry.
  QCOMPARE(tree->geometry(), QRect(0, 0, 420, note->y()));
  QVERIFY(note->height() > 0);
}

void NoticeDlgTest::escAndCloseBoxAskTheOwnerAndKeepTheRectangle_data() {
  QTest::addColumn<bool>("escape");
  QTest::newRow("Esc") << true;
  QTest::newRow("close box") << false;
}

// Both ways out must only ask the owner. The dialog sits in a unique_ptr so that the handler can
// delete it, as the owner's toggle would.
void NoticeDlgTest::escAndCloseBoxAskTheOwnerAndKeepTheRectangle() {
  QFETCH(bool, escape);
  CScopedDataDir data;
  auto dialog = std::make_unique<CNoticeDlg>(nullptr, CNoticeDlg::OpenFunction());
  int cancels = 0;
  // The owner's toggle deletes the window, as the frame does.
  dialog->SetCancelHandler([&] {
    // Counting comes first, so the lambda has nothing left to do once the dialog is gone.
    ++cancels;
    dialog.reset();
  });
  dialog->Open();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  dialog->setGeometry(120, 90, 333, 222);
  // The rectangle must have arrived before the close request, because it is what WindowRect() has
  // to report afterwards.
  QTRY_COMPARE(dialog->geometry(), QRect(120, 90, 333, 222));
  if (escape) {
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
  } else {
    dialog->close();
  }
  // Not closed by itself: the owner decides, from the event loop.
  QVERIFY(dialog && dialog->isVisible());
  // The edges are exclusive again: 120 + 333 = 453 and 90 + 222 = 312.
  QCOMPARE(dialog->WindowRect(), (CRect{120, 90, 453, 312}));
  // The retries run the event loop, and that is where the handler gets called and deletes the
  // dialog.
  QTRY_COMPARE(cancels, 1);
  QVERIFY(!dialog);
}

// A result of 0 means the stamp differs from the last one seen, -1 that there is no news; `stamp`
// is what GetStamp() gives after the check.
void NoticeDlgTest::checkStampComparesTheFirstLine_data() {
  QTest::addColumn<QString>("served");      // the site's stamp
  QTest::addColumn<bool>("fails");          // the download breaks off
  QTest::addColumn<QByteArray>("earlier");  // an earlier info.dat's first line, or none
  QTest::addColumn<QString>("lastSeen");
  QTest::addColumn<int>("result");
  QTest::addColumn<QString>("stamp");
  QTest::newRow("new stamp") << QStringLiteral("2024年6月版") << false << QByteArray() << QStringLiteral("2024年5月版")
                             << 0 << QStringLiteral("2024年6月版");
  QTest::newRow("same stamp") << QStringLiteral("2024年6月版") << false << QByteArray() << QStringLiteral("2024年6月版")
                              << -1 << QStringLiteral("2024年6月版");
  // The broken download leaves the earlier file in place, so its stamp is the one compared:
  // "earlier" against "old" is news, and "served" must not show up.
  QTest::newRow("failed download: earlier copy") << QStringLiteral("served") << true << QByteArray("earlier")
                                                 << QStringLiteral("old") << 0 << QStringLiteral("earlier");
  // The empty stamp also differs from "old", but without a file that must not count as news.
  QTest::newRow("failed download, no copy: no news")
      << QStringLiteral("served") << true << QByteArray() << QStringLiteral("old") << -1 << QString();
}

void NoticeDlgTest::checkStampComparesTheFirstLine() {
  QFETCH(QString, served);
  QFETCH(bool, fails);
  QFETCH(QByteArray, earlier);
  QFETCH(QString, lastSeen);
  QFETCH(int, result);
  QFETCH(QString, stamp);
  CScopedDataDir data;
  CIndexSiteProcess site;
  QVERIFY(site.IsRunning());
  QVERIFY(site.SetInfoStamp(served.toStdString()));
  // The fault has to be set before CheckStamp(), which has its result when it returns and so
  // leaves no later moment for it.
  if (fails) QVERIFY(site.SetFault("/info.dat", "drop"));
  if (!earlier.isEmpty()) WriteInfo(data, earlier.toStdString() + "\n@h\n");
  CNoticeDlg notices(nullptr, {});
  QCOMPARE(notices.CheckStamp(site.Url() + "info.dat", Cp932(lastSeen.toUtf8().constData())), result);
  QCOMPARE(QByteArray::fromStdString(notices.GetStamp()), QByteArray::fromStdString(Cp932(stamp.toUtf8().constData())));
}

// What the frame does: fetch, then open the window on the fresh file.
void NoticeDlgTest::fetchInBackgroundStoresTheSiteNotices() {
  CScopedDataDir data;
  CIndexSiteProcess site;
  QVERIFY(site.IsRunning());
  QObject context;
  bool done = false;
  CNoticeDlg::FetchInBackground(site.Url() + "info.dat", &context, [&] { done = true; });
  QVERIFY(QTest::qWaitFor([&] { return done; }, 30000));
  // The download is stored in text mode, so the file equals the served bytes only after their line
  // ends are turned into CR LF.
  QCOMPARE(marvik::test::ReadFileBytes(data.File("info.dat")), marvik::ToCrLf(site.Get("/info.dat")));

  CNoticeDlg dialog(nullptr, {});
  dialog.Open();
  QTreeWidget* tree = TreeOf(dialog);
  // The count and the first heading are those of the notices the test site serves by default,
  // since no stamp or fault was set here.
  QCOMPARE(tree->topLevelItemCount(), 3);
  QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("お知らせ"));
  QVERIFY(tree->topLevelItem(0)->isExpanded());
}

void NoticeDlgTest::checkInBackgroundReportsNewNoticesOnce_data() {
  QTest::addColumn<QString>("served");
  QTest::addColumn<QString>("stored");
  QTest::newRow("plain") << QStringLiteral("2024年6月版") << QStringLiteral("2024年6月版");
  // data.ini gives values back trimmed: the ID must be the trimmed stamp to match next time.
  QTest::newRow("blanks around") << QStringLiteral("  v2 \t") << QStringLiteral("v2");
}

void NoticeDlgTest::checkInBackgroundReportsNewNoticesOnce() {
  QFETCH(QString, served);
  QFETCH(QString, stored);
  CScopedDataDir data;
  CIndexSiteProcess site;
  QVERIFY(site.IsRunning());
  QVERIFY(site.SetInfoStamp(served.toStdString()));
  WriteSettings(data, site, "AutoCheck=enable\r\nID=old\r\n");
  const std::string id = Cp932(stored.toUtf8().constData());
  {
    // This settings object is gone before the next one is made, so the second reads the ID from
    // data.ini and not from memory.
    CAppSettings settings;
    QCOMPARE(CheckNow(settings), std::optional<bool>(true));
    QCOMPARE(QByteArray::fromStdString(settings.GetHeadlineID()), QByteArray::fromStdString(id));
  }
  // The next start reads the ID from data.ini.
  CAppSettings settings;
  QCOMPARE(QByteArray::fromStdString(settings.GetHeadlineID()), QByteArray::fromStdString(id));
  QCOMPARE(CheckNow(settings), std::optional<bool>(false));
  // Two requests show that the second check did download the notices and answered "no news" by
  // comparing stamps.
  QCOMPARE(InfoRequests(site), 2);
}

void NoticeDlgTest::checkInBackgroundWithoutNews_data() {
  QTest::addColumn<QByteArray>("headline");
  QTest::addColumn<bool>("fails");
  QTest::addColumn<int>("requests");
  // With the check off the answer still comes, as false, but the site is not asked.
  QTest::newRow("AutoCheck disable") << QByteArray("AutoCheck=disable\r\nID=old\r\n") << false << 0;
  // A missing key counts as off.
  QTest::newRow("AutoCheck missing") << QByteArray("ID=old\r\n") << false << 0;
  QTest::newRow("no info.dat at all") << QByteArray("AutoCheck=enable\r\nID=old\r\n") << true << 1;
}

void NoticeDlgTest::checkInBackgroundWithoutNews() {
  QFETCH(QByteArray, headline);
  QFETCH(bool, fails);
  QFETCH(int, requests);
  CScopedDataDir data;
  CIndexSiteProcess site;
  QVERIFY(site.IsRunning());
  QVERIFY(site.SetInfoStamp("new"));
  if (fails) QVERIFY(site.SetFault("/info.dat", "drop"));
  WriteSettings(data, site, headline.toStdString());
  CAppSettings settings;
  QCOMPARE(CheckNow(settings), std::optional<bool>(false));
  // Without news the ID must stay as it was; storing an empty or unseen stamp would spoil the next
  // comparison.
  QCOMPARE(settings.GetHeadlineID(), std::string("old"));
  QCOMPARE(InfoRequests(site), requests);
}

// Two tabs opened at once: both checks see the old ID, one reports.
void NoticeDlgTest::overlappingChecksReportTheNewsOnce() {
  CScopedDataDir data;
  CIndexSiteProcess site;
  QVERIFY(site.IsRunning());
  QVERIFY(site.SetInfoStamp("new"));
  WriteSettings(data, site, "AutoCheck=enable\r\nID=old\r\n");
  CAppSettings settings;
  QObject context;
  QList<bool> answers;
  // No event is handled between the two calls, so the second check is asked for before the first
  // can have answered.
  for (int i = 0; i < 2; ++i) {
    CNoticeDlg::CheckInBackground(&settings, &context, [&](bool news) { answers.append(news); });
  }
  QVERIFY(QTest::qWaitFor([&] { return answers.size() == 2; }, 30000));
  // Which of the two reports the news is left open; what counts is that exactly one does.
  QCOMPARE(answers.count(true), 1);
  QCOMPARE(settings.GetHeadlineID(), std::string("new"));
}

void NoticeDlgTest::stalledDownloadLeavesTheEventLoopRunning() {
  CScopedDataDir data;
  CIndexSiteProcess site;
  QVERIFY(site.IsRunning());
  QVERIFY(site.SetInfoStamp("new"));
  QVERIFY(site.SetFault("/info.dat", "stall:5000"));
  WriteSettings(data, site, "AutoCheck=enable\r\nID=old\r\n");
  CAppSettings settings;
  QObject context;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
  // The timer ticks only while the event loop runs, and a QTimer does not make up for missed
  // ticks, so a blocked loop shows as a low count.
  timer.start(50);
  std::optional<bool> answer;
  int ticksBeforeAnswer = -1;
  CNoticeDlg::CheckInBackground(&settings, &context, [&](bool news) {
    answer = news;
    // The count is taken inside the callback because the timer goes on ticking until the wait
    // below notices the answer.
    ticksBeforeAnswer = ticks;
  });
  // Still 0 right after the call: it did not run an event loop of its own while it waited.
  QCOMPARE(ticks, 0);
  QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
  QCOMPARE(*answer, true);
  // Five ticks of 50 ms mean the loop stayed alive for about a quarter of a second before the
  // answer; the count is shown when the check fails.
  QVERIFY2(ticksBeforeAnswer >= 5, qPrintable(QString::number(ticksBeforeAnswer)));
}

// The frame closes the window (or a tab goes) while the download still runs.
void NoticeDlgTest::answerForADestroyedContextIsDropped() {
  CScopedDataDir data;
  CIndexSiteProcess site;
  QVERIFY(site.IsRunning());
  QVERIFY(site.SetFault("/info.dat", "stall:500"));
  WriteSettings(data, site, "AutoCheck=enable\r\nID=old\r\n");
  CAppSettings settings;
  int answers = 0;
  auto context = std::make_unique<QObject>();
  auto window = std::make_unique<CNoticeDlg>(nullptr, CNoticeDlg::OpenFunction());
  CNoticeDlg::CheckInBackground(&settings, context.get(), [&](bool) { ++answers; });
  CNoticeDlg::FetchInBackground(site.Url() + "info.dat", window.get(), [&] { ++answers; });
  // Both contexts go while the stalled downloads are still under way or waiting, so their answers
  // have no receiver left when they are ready.
  context.reset();
  window.reset();
  // The downloads run one after another: once a later one has answered, the two before it have
  // ended and their answers have been queued ahead of its own.
  QObject later;
  bool laterDone = false;
  CNoticeDlg::FetchInBackground(site.Url() + "info.dat", &later, [&] { laterDone = true; });
  QVERIFY(QTest::qWaitFor([&] { return laterDone; }, 30000));
  QCoreApplication::processEvents();
  // processEvents() leaves deferred deletions alone, so they are sent by hand; whatever the
  // dropped answers still had queued is then done before the count is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCOMPARE(answers, 0);
  // An answer nobody received must not store the new ID, or the news would count as seen and never
  // be reported.
  QCOMPARE(settings.GetHeadlineID(), std::string("old"));
}

// A window's fetch asked for while a tab's check is still downloading waits its turn, and the
// answers come in the order asked. The downloads are the program's own thread's, not Qt's global
// pool's, which the program neither joins nor ends.
void NoticeDlgTest::backgroundDownloadsRunInTurnOnTheirOwnThread() {
  CScopedDataDir data;
  CIndexSiteProcess site;
  QVERIFY(site.IsRunning());
  QVERIFY(site.SetInfoStamp("new"));
  // The stall keeps the first download busy, so the fetch really has to wait behind it.
  QVERIFY(site.SetFault("/info.dat", "stall:300"));
  WriteSettings(data, site, "AutoCheck=enable\r\nID=old\r\n");
  CAppSettings settings;
  QObject context;
  QStringList answers;
  CNoticeDlg::CheckInBackground(&settings, &context, [&](bool news) { answers.append(news ? QStringLiteral("news") : QStringLiteral("none")); });
  CNoticeDlg::FetchInBackground(site.Url() + "info.dat", &context, [&] { answers.append(QStringLiteral("fetched")); });
  // Once the site has logged a request a download is under way, which is when the look at the
  // global pool means something.
  QVERIFY(QTest::qWaitFor([&] { return InfoRequests(site) >= 1; }, 30000));
  QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
  QVERIFY(QTest::qWaitFor([&] { return answers.size() == 2; }, 30000));
  QCOMPARE(answers, QStringList({QStringLiteral("news"), QStringLiteral("fetched")}));
  // The fetch makes its own request and does not take over the file the check has just stored.
  QCOMPARE(InfoRequests(site), 2);
}

int main(int argc, char** argv) {
  // The platform is chosen when QApplication is constructed, so the variable must be set before;
  // offscreen lets the windows open without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  NoticeDlgTest test;
  // The exit status is the number of failed tests, 0 when all pass.
  return QTest::qExec(&test, argc, argv);
}

#include "noticedlg_test.moc"
