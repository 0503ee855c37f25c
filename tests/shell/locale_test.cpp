// The real program in the locale the process runs in (LANG, set by CTest): the tree's date
// labels, Qt's standard dialogs and the page's context menu all speak that locale. The same
// tests run under ja_JP.UTF-8 and C.UTF-8; each expects the texts of its own language.
#include "marvik/index/indexstore.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/indextreemodel.h"
#include "tests/shell/guitestsupport.h"
#include "tests/support/indexpage.h"
#include "tests/shell/treeviewchange.h"
#include "tools/index-site/sitegenerator.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>
#include <QWebEnginePage>
#include <clocale>

using marvik::test::CProgramFixture;
using marvik::test::ChangeViewAndWait;
using marvik::test::WaitFor;

namespace {

// The texts one language gives.
struct Language {
  const char* weekdays[7];  // Monday first, as QDate::dayOfWeek counts
  const char* cancel;       // a message box's Cancel button
  const char* fileName;     // the file dialog's file name label
  const char* back;         // the page's context menu
  const char* reload;
  const char* copy;
  const char* selectAll;
  const char* viewSource;
  const char* fillOutField;  // the engine's message for an empty required field
  const char* pageLanguage;  // navigator.language
};

const Language kJapanese = {{"月", "火", "水", "木", "金", "土", "日"},
                            "キャンセル", "ファイル名(&N):", "戻る", "再読み込み", "コピー", "すべて選択",
                            "ページのソースを表示", "このフィールドを入力してください。", "ja"};
const Language kEnglish = {{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
                           "Cancel", "File &name:", "Back", "Reload", "Copy", "Select all", "View page source",
                           "Please fill out this field.", "en"};

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The date groups' label for a heading key YYYYMM-DDhhmm under DateFormat "%m/%d(%a)".
QString ExpectedLabel(const std::string& dateKey, const Language& language) {
  const QDate date(std::stoi(dateKey.substr(0, 4)), std::stoi(dateKey.substr(4, 2)), std::stoi(dateKey.substr(7, 2)));
  return date.toString(QStringLiteral("MM/dd(")) + Text(language.weekdays[date.dayOfWeek() - 1]) + QLatin1Char(')');
}

std::string DataIni() {
  return "[Main]\r\nhome=Original_Setting\r\nHomeURL={SITE}start.html\r\nZelURL={SITE}orvantis/\r\n"
         "[Tree]\r\nTreeView=Date\r\nDateFormat=%m/%d(%a)\r\n";
}

QStringList TopLevelTexts(const QAbstractItemModel* model) {
  QStringList texts;
  // The labels alone: the unread count after each is not the locale's.
  for (int row = 0; row < model->rowCount(); ++row) texts.append(model->index(row, 0).data(CIndexTreeModel::kLabelRole).toString());
  return texts;
}

}  // namespace

class LocaleTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void treeDateGroupsUseTheLocalesNames();
  void standardDialogsSpeakTheLocale();
  void pageContextMenuSpeaksTheLocale();
  void webEngineTakesTheSameLocale();

 private:
  const Language* m_language = &kEnglish;
};

void LocaleTest::initTestCase() {
  if (!qgetenv("LANG").startsWith("ja")) return;
  // The application object has set the C library's locale from LANG; without the locale it
  // stays "C".
  if (!QByteArray(std::setlocale(LC_TIME, nullptr)).startsWith("ja")) {
    QSKIP("locale ja_JP.UTF-8 is not installed; run scripts/ensure-locale.sh as root (needs the locales package)");
  }
  m_language = &kJapanese;
}

// Every date group of the demo site reads month/day and the locale's weekday, and a heading of
// 2026-12-29 (a Tuesday) reads 12/29(火) in Japanese.
void LocaleTest::treeDateGroupsUseTheLocalesNames() {
  CProgramFixture program(DataIni());
  QVERIFY(program.Start());
  CIndexTreeBar& bar = *program.Frame().TreeBar();
  QVERIFY(WaitFor([&] { return !bar.IsLoading() && bar.GetTreeCtrl()->model()->rowCount() > 0; }));

  marvik::site::SiteOptions options;
  options.baseUrl = program.Site().Url();
  const marvik::site::CSiteGenerator site(options);
  QStringList expected;
  for (const auto& article : site.TopArticles()) {
    const QString label = ExpectedLabel(article.dateKey, *m_language);
    if (!expected.contains(label)) expected.append(label);
  }
  QCOMPARE(TopLevelTexts(bar.GetTreeCtrl()->model()), expected);

  const std::string page = program.DataDir() + "tuesday.zel";
  QVERIFY(marvik::test::WriteFileBytes(page, marvik::test::indexpage::Heading("202612-291504") +
                                                 marvik::test::indexpage::Source("A") +
                                                 marvik::test::indexpage::Entry("one", "http://s/1.html")));
  CIndexStore* store = program.Frame().GetIndexStore();
  store->Clear();
  store->Refresh(CIndexStore::kAnalyseOnly, page, "");
  QVERIFY(ChangeViewAndWait(bar, CIndexTreeBar::VIEW_BY_DATE));
  QCOMPARE(TopLevelTexts(bar.GetTreeCtrl()->model()), QStringList{ExpectedLabel("202612-291504", *m_language)});
  if (m_language == &kJapanese) QCOMPARE(bar.GetTreeCtrl()->model()->index(0, 0).data().toString(), Text("12/29(火) (1)"));
}

void LocaleTest::standardDialogsSpeakTheLocale() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QMessageBox box(QMessageBox::Question, QStringLiteral("marvik"), QStringLiteral("?"),
                  QMessageBox::Ok | QMessageBox::Cancel, &program.Frame());
  QCOMPARE(box.button(QMessageBox::Cancel)->text(), Text(m_language->cancel));
  QFileDialog dialog(&program.Frame());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  QCOMPARE(dialog.labelText(QFileDialog::FileName), Text(m_language->fileName));
}

// The texts the page's standard context menu is made of (its actions are the page's own).
void LocaleTest::pageContextMenuSpeaksTheLocale() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QWebEnginePage* page = program.ActiveView()->page();
  QCOMPARE(page->action(QWebEnginePage::Back)->text(), Text(m_language->back));
  QCOMPARE(page->action(QWebEnginePage::Reload)->text(), Text(m_language->reload));
  QCOMPARE(page->action(QWebEnginePage::Copy)->text(), Text(m_language->copy));
  QCOMPARE(page->action(QWebEnginePage::SelectAll)->text(), Text(m_language->selectAll));
  QCOMPARE(page->action(QWebEnginePage::ViewSource)->text(), Text(m_language->viewSource));
}

// The engine's own texts (a form's validation message) and the page's language follow the
// locale the Qt catalogs were chosen for.
void LocaleTest::webEngineTakesTheSameLocale() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QWebEnginePage* page = program.ActiveView()->page();
  bool loaded = false;
  connect(page, &QWebEnginePage::loadFinished, this, [&](bool ok) { loaded = ok; });
  page->setHtml(QStringLiteral("<input id=x required>"));
  QVERIFY(WaitFor([&] { return loaded; }));
  QString message, language;
  page->runJavaScript(QStringLiteral("document.getElementById('x').validationMessage"),
                      [&](const QVariant& v) { message = v.toString(); });
  page->runJavaScript(QStringLiteral("navigator.language"), [&](const QVariant& v) { language = v.toString(); });
  QVERIFY(WaitFor([&] { return !message.isEmpty() && !language.isEmpty(); }));
  QCOMPARE(message, Text(m_language->fillOutField));
  QCOMPARE(language, Text(m_language->pageLanguage));
}

MARVIK_GUI_TEST_MAIN(LocaleTest)

#include "locale_test.moc"
