#pragma once

#include "marvik/platform/localtime.h"
#include "tests/shell/guitestsupport.h"

#include <QDate>
#include <QDateTime>
#include <QModelIndex>
#include <QPoint>
#include <QString>

#include <functional>
#include <string>
#include <utility>

class CDateRangeDlg;
class CIndexTreeBar;
class QAbstractButton;
class QAbstractItemModel;
class QDateTimeEdit;
class QDialog;
class QTreeView;

// What the tests of the docked index tree share: a small page of their own, the tree read back
// as text, and the date range dialog answered from the test.
namespace marvik::test::tree {

// A small page: two headings on one day, two sources, a repeated title, an empty title. The
// articles are pages of the demo site (`site` is its root); article 7's page has no <title>.
std::string FixturePage(const std::string& site);
// Loads the fixture page into the store as the program's own store holds it.
void LoadFixture(CProgramFixture& program);

QString ArticleUrl(CProgramFixture& program, int id);
// A data.ini with the demo site, the tree in two views' default and `openMode` (none if empty).
std::string DataIni(const std::string& openMode, const std::string& extra = "");

CIndexTreeBar& Tree(CProgramFixture& program);
// Waits until the tree's load has ended with something in the tree.
bool WaitForLoad(CProgramFixture& program);

// The tree as nested text: "label(child,child)", each group by its label without its count.
QString Shape(QTreeView* tree);
QModelIndex FindItem(QTreeView* tree, const QString& text);
// Leaves are the rows without an expand button (groups always have one).
int LeafCount(QTreeView* tree);
QPoint Center(QTreeView* tree, const QModelIndex& index);

// The lines of the site's request log that fetch an index page: what a tree load asks for (the
// browser's own requests and the notices check come and go at their own pace).
std::string IndexPageRequests(const std::string& log);

QDateTimeEdit* Picker(QDialog& dialog, int id);
QAbstractButton* Button(QDialog& dialog, int id);
// Hands the next date range dialog to `answer`, which must close it; the dismisser leaves the
// dialog alone until then. If no such dialog opened, the dismisser accepts whatever did.
void OnDateRangeDialog(CProgramFixture& program, std::function<void(CDateRangeDlg&)> answer);
// Fills the next date range dialog with the given dates and presses OK.
void AnswerDateRange(CProgramFixture& program, const QDate& from, const QDate& to);
// Chooses a date range through the command and the dialog, and waits for its load.
bool ChooseRange(CProgramFixture& program, const QDate& from, const QDate& to);

// What a date range dialog showed when it opened.
struct ShownRange {
  bool seen = false;
  QDateTime from, to;
  bool addChecked = false, addEnabled = false, openNewChecked = false;
};
// Records what the next date range dialog shows, then closes it with `button`.
void ReadDateRange(CProgramFixture& program, ShownRange& shown, int button);

// The loader's date range.
std::pair<marvik::CTime, marvik::CTime> Range(CProgramFixture& program);
QDate LocalDate(marvik::CTime time);

// The main() of a tree test program: offscreen, in a fixed time zone (the fixture's dates), with
// the browser engine prepared and one browser profile for the whole run.
int RunTreeTests(int argc, char** argv, const std::function<int(int, char**)>& run);

}  // namespace marvik::test::tree

#define MARVIK_TREE_TEST_MAIN(TestClass)                                               \
  int main(int argc, char** argv) {                                                    \
    return marvik::test::tree::RunTreeTests(argc, argv, [](int count, char** values) { \
      TestClass test;                                                                  \
      return QTest::qExec(&test, count, values);                                       \
    });                                                                                \
  }
