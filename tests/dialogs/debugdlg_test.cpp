// The debug window over a real index store: what it shows when opened, searches by index with
// their refusals, code page 932 texts, and how Esc and the close box end it.

#include "marvik/dialogs/debugdlg.h"
#include "marvik/index/indexstore.h"
#include "marvik/res/resourceids.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

namespace {

struct Entry {
  const char* date;
  const char* source;
  const char* title;
  const char* url;
};

// Two heading dates, an article without a source, a repeated title and one without a date.
const Entry kArticles[] = {
    {"200501-011200", "SiteA", "First", "http://a.example/1"},
    {"200501-011200", "", "Same", "http://a.example/2"},
    {"200501-021300", "SiteB", "Same", "http://b.example/3"},
    {"", "SiteC", "Last", "http://c.example/4"},
};

void Fill(CIndexStore& store, const char* prefix = "") {
  for (const Entry& e : kArticles) {
    store.AddArticle(e.date, e.source, std::string(prefix) + e.title, e.url);
  }
}

// The four article fields as shown: date, source, title, URL.
using Fields = QStringList;

// An opened window on `store`, as the frame opens it.
struct Window {
  explicit Window(CIndexStore* store) : dlg(nullptr, store) { dlg.Open(); }

  QLineEdit* Edit(int id) { return dlg.findChild<QLineEdit*>(QString::number(id)); }
  QString Text(int id) { return Edit(id)->text(); }
  Fields Shown() { return {Text(res::IDC_DEBUG_DATE), Text(res::IDC_DEBUG_SOURCE), Text(res::IDC_DEBUG_TITLE), Text(res::IDC_DEBUG_URL)}; }

  // Types `index` and presses "serch"; returns the texts of the message boxes that came up,
  // each dismissed as it appeared.
  QStringList Search(const QString& index) {
    QStringList prompts;
    QTimer dismisser;
    dismisser.setInterval(10);
    QObject::connect(&dismisser, &QTimer::timeout, &dismisser, [&prompts] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        prompts.append(box->windowTitle() + QStringLiteral("|") + box->text());
        box->accept();
      }
    });
    dismisser.start();
    Edit(res::IDC_DEBUG_INDEX)->setText(index);
    dlg.findChild<QPushButton*>(QString::number(res::IDC_DEBUG_SEARCH))->click();
    return prompts;
  }

  CDebugDlg dlg;
};

Fields Expected(int row, const char* titleSuffix = "") {
  const Entry& e = kArticles[row];
  return {QString::fromUtf8(e.date), QString::fromUtf8(e.source),
          QString::fromUtf8(e.title) + QString::fromUtf8(titleSuffix), QString::fromUtf8(e.url)};
}

const Fields kNothing(4, QString());
const QString kPrompt = QStringLiteral("marvik_m|整数を入力してください。");

}  // namespace

class DebugDlgTest : public QObject {
  Q_OBJECT

 private:
  void AddIndexRows() {
    QTest::addColumn<QString>("index");
    QTest::newRow("negative") << QStringLiteral("-1");
    QTest::newRow("equal to the count") << QStringLiteral("4");
    QTest::newRow("above the count") << QStringLiteral("5");
    QTest::newRow("largest int") << QStringLiteral("2147483647");
    QTest::newRow("smallest int") << QStringLiteral("-2147483648");
  }

 private slots:
  void emptyStoreShowsZeroAndSearchesChangeNothing_data() {
    QTest::addColumn<QString>("index");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("negative") << QStringLiteral("-1");
    QTest::newRow("one") << QStringLiteral("1");
  }
  void emptyStoreShowsZeroAndSearchesChangeNothing() {
    QFETCH(QString, index);
    CIndexStore store;
    Window window(&store);
    QVERIFY(!window.dlg.isModal());
    QCOMPARE(window.Text(res::IDC_DEBUG_MAX_INDEX), QStringLiteral("0"));
    QCOMPARE(window.Text(res::IDC_DEBUG_INDEX), QStringLiteral("0"));
    QCOMPARE(window.Search(index), QStringList());
    QCOMPARE(window.Shown(), kNothing);
  }

  void searchShowsTheArticle_data() {
    QTest::addColumn<QString>("index");
    QTest::addColumn<Fields>("shown");
    QTest::newRow("first") << QStringLiteral("0") << Expected(0);
    QTest::newRow("last") << QStringLiteral("3") << Expected(3);
    QTest::newRow("repeated title made unique") << QStringLiteral("2") << Expected(2, "0");
    QTest::newRow("plus sign") << QStringLiteral("+1") << Expected(1);
    QTest::newRow("spaces around") << QStringLiteral(" 2 ") << Expected(2, "0");
    QTest::newRow("leading zeros") << QStringLiteral("003") << Expected(3);
  }
  void searchShowsTheArticle() {
    QFETCH(QString, index);
    QFETCH(Fields, shown);
    CIndexStore store;
    Fill(store);
    Window window(&store);
    QCOMPARE(window.Text(res::IDC_DEBUG_MAX_INDEX), QStringLiteral("4"));
    QCOMPARE(window.Search(index), QStringList());
    QCOMPARE(window.Shown(), shown);
    QCOMPARE(window.Text(res::IDC_DEBUG_INDEX), QString::number(index.trimmed().toInt()));
  }

  // The article's getters leave their output alone for an empty field; the window must not
  // keep the previous article's text.
  void emptyFieldAfterAFilledOneShowsEmpty_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("source") << QStringLiteral("0") << QStringLiteral("1");
    QTest::newRow("date") << QStringLiteral("2") << QStringLiteral("3");
  }
  void emptyFieldAfterAFilledOneShowsEmpty() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    CIndexStore store;
    Fill(store);
    Window window(&store);
    window.Search(before);
    window.Search(after);
    QCOMPARE(window.Shown(), Expected(after.toInt()));
  }

  void indexOutsideTheStoreChangesNothing_data() { AddIndexRows(); }
  void indexOutsideTheStoreChangesNothing() {
    QFETCH(QString, index);
    CIndexStore store;
    Fill(store);
    Window window(&store);
    window.Search(QStringLiteral("1"));
    QCOMPARE(window.Search(index), QStringList());
    QCOMPARE(window.Shown(), Expected(1));
    QCOMPARE(window.Text(res::IDC_DEBUG_INDEX), index);  // the box keeps what was typed
    QCOMPARE(window.dlg.m_nIndex, index.trimmed().toInt());
  }

  // The prompt comes up and the search runs again with the index from before, so it shows
  // what the store now holds there, and the box gets that index back.
  void textThatIsNoIntegerPromptsAndRepeatsTheSearch_data() {
    QTest::addColumn<QString>("index");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("  ");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("digits then letters") << QStringLiteral("2x");
    QTest::newRow("decimal point") << QStringLiteral("1.5");
    QTest::newRow("hexadecimal") << QStringLiteral("0x1");
    QTest::newRow("two numbers") << QStringLiteral("1 2");
    QTest::newRow("sign only") << QStringLiteral("-");
    QTest::newRow("above int") << QStringLiteral("2147483648");
    QTest::newRow("full-width digit") << QStringLiteral("２");
  }
  void textThatIsNoIntegerPromptsAndRepeatsTheSearch() {
    QFETCH(QString, index);
    CIndexStore store;
    Fill(store);
    Window window(&store);
    window.Search(QStringLiteral("1"));
    store.Clear();
    Fill(store, "New");
    QCOMPARE(window.Search(index), QStringList({kPrompt}));
    QCOMPARE(window.dlg.m_nIndex, 1);
    QCOMPARE(window.Text(res::IDC_DEBUG_INDEX), QStringLiteral("1"));
    QCOMPARE(window.Shown(), Fields({Expected(1)[0], Expected(1)[1], QStringLiteral("NewSame"), Expected(1)[3]}));
  }

  void noIntegerOnAnEmptyStorePromptsAndChangesNothing() {
    CIndexStore store;
    Window window(&store);
    QCOMPARE(window.Search(QStringLiteral("x")), QStringList({kPrompt}));
    QCOMPARE(window.Shown(), kNothing);
  }

  // The count is the one from when the window opened; the range check uses the store's own.
  void maxIndexStaysAsOpened() {
    CIndexStore store;
    store.AddArticle("200501-011200", "SiteA", "First", "http://a.example/1");
    Window window(&store);
    Fill(store, "More");
    QCOMPARE(window.Search(QStringLiteral("4")), QStringList());
    QCOMPARE(window.Text(res::IDC_DEBUG_TITLE), QStringLiteral("MoreLast"));
    window.dlg.hide();
    window.dlg.Open();
    QCOMPARE(window.Text(res::IDC_DEBUG_MAX_INDEX), QStringLiteral("1"));
    QCOMPARE(window.dlg.m_nMaxIndex, 1);
  }

  void codePage932FieldsShowAsUnicode() {
    CIndexStore store;
    // "表示" and "ソ" end in 0x5C; half-width kana; NEC "①"; 0x8160 is the full-width tilde.
    store.AddArticle("200501-011200 \x95\x5C\x8E\xA6", "\x83\x5C\xB6\xC5", "\x87\x40\x81\x60",
                     "http://a.example/\x83\x65\x83\x58\x83\x67");
    Window window(&store);
    window.Search(QStringLiteral("0"));
    QCOMPARE(window.Shown(), Fields({QStringLiteral("200501-011200 表示"), QStringLiteral("ソｶﾅ"),
                                     QStringLiteral("①～"), QStringLiteral("http://a.example/テスト")}));
  }

  void enterInTheIndexBoxSearches() {
    CIndexStore store;
    Fill(store);
    Window window(&store);
    window.Edit(res::IDC_DEBUG_INDEX)->setText(QStringLiteral("3"));
    QTest::keyClick(window.Edit(res::IDC_DEBUG_INDEX), Qt::Key_Return);
    QCOMPARE(window.Shown(), Expected(3));
  }

  void escapeAndCloseBoxCallTheCloseHandler_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("escape") << true;
    QTest::newRow("close box") << false;
  }
  // The frame's handler deletes the window; that must be safe from within its own key and
  // close events.
  void escapeAndCloseBoxCallTheCloseHandler() {
    QFETCH(bool, escape);
    CIndexStore store;
    QPointer<CDebugDlg> dlg = new CDebugDlg(nullptr, &store);
    int calls = 0;
    dlg->SetCloseHandler([&] {
      ++calls;
      delete dlg.data();
    });
    dlg->Open();
    if (escape) {
      QTest::keyClick(dlg.data(), Qt::Key_Escape);
    } else {
      dlg->close();
    }
    QCOMPARE(calls, 0);  // not from inside the window's own key or close event
    QVERIFY(dlg->isHidden());
    QTRY_VERIFY(dlg.isNull());
    QCOMPARE(calls, 1);
  }

  void withoutAHandlerEscapeOnlyHides() {
    CIndexStore store;
    Fill(store);
    Window window(&store);
    window.Search(QStringLiteral("3"));
    QTest::keyClick(&window.dlg, Qt::Key_Escape);
    QVERIFY(window.dlg.isHidden());
    window.dlg.Open();
    QCOMPARE(window.Shown(), Expected(3));
  }
};

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  DebugDlgTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "debugdlg_test.moc"
