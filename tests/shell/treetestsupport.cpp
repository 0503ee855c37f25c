/*
 * Gives the tree tests a known page to load, ways to read the resulting tree as text or counts,
 * and scripted answers to the modal date range dialog. A test starts the program on the text from
 * DataIni, calls LoadFixture, waits with WaitForLoad and then inspects the tree. Dialog answers
 * are queued on a timer before the command that opens the dialog, because they have to run inside
 * the dialog's own event loop. The helpers keep no state of their own: it all lives in the
 * CProgramFixture passed in.
 */
#include "tests/shell/treetestsupport.h"

#include "marvik/index/archiveloader.h"
#include "marvik/index/indexstore.h"
#include "marvik/res/resourceids.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/tree/daterangedlg.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/indextreemodel.h"
#include "tests/support/indexpage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace marvik::test::tree {

using indexpage::Entry;
using indexpage::Heading;
using indexpage::Source;
using indexpage::Url;

namespace {

// Recurses depth first. The invalid root has no label, so its children are joined by spaces
// instead of being wrapped: a group A holding one and same, followed by a group B without rows,
// gives "A(one,same) B".
QString Shape(const QAbstractItemModel* model, const QModelIndex& node) {
  QStringList children;
  for (int row = 0; row < model->rowCount(node); ++row) children.append(Shape(model, model->index(row, 0, node)));
  const QString text = node.isValid() ? node.data(CIndexTreeModel::kLabelRole).toString() : QString();
  if (!node.isValid()) return children.join(QLatin1Char(' '));
  return children.isEmpty() ? text : text + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}

int LeafCount(const QAbstractItemModel* model, const QModelIndex& node) {
  // The root is exempt, so an empty model counts 0 rather than 1. A group that reports children
  // but has no rows also adds nothing.
  if (node.isValid() && !model->hasChildren(node)) return 1;
  int leaves = 0;
  for (int row = 0; row < model->rowCount(node); ++row) leaves += LeafCount(model, model->index(row, 0, node));
  return leaves;
}

}  // namespace

// The site must end in a slash, since the path is appended directly. Both entries titled "same"
// stand under source A but have different addresses (2 and 4), so a merge by title would show.
std::string FixturePage(const std::string& site) {
  const auto url = [&](int id) { return site + "articles/" + std::to_string(id) + ".html"; };
  return Heading("200205-221504") + Source("A") + Entry("one", url(7)) + Entry("same", url(2)) + Source("B") +
         Entry("two", url(3)) + Heading("200205-221700") + Source("A") + Entry("same", url(4)) +
         Heading("200206-010900") + Source("B") + Entry("", url(5)) + Entry("three", url(6));
}

void LoadFixture(CProgramFixture& program) {
  const std::string path = program.DataDir() + "fixture.zel";
  WriteFileBytes(path, FixturePage(program.Site().Url()));
  CIndexStore* store = program.Frame().GetIndexStore();
  store->Clear();
  store->Refresh(CIndexStore::kAnalyseOnly, path, "");
}

QString ArticleUrl(CProgramFixture& program, int id) {
  return QString::fromStdString(program.Site().Url()) + QStringLiteral("articles/%1.html").arg(id);
}

std::string DataIni(const std::string& openMode, const std::string& extra) {
  // An empty openMode leaves the key out instead of writing it without a value. As extra follows
  // the [Tree] keys directly, its lines belong to that section until it opens another.
  return "[Main]\r\nhome=Original_Setting\r\nHomeURL={SITE}start.html\r\nZelURL={SITE}orvantis/\r\n"
         "[Tree]\r\nTreeView=Double\r\nDateFormat=%Y/%m/%d\r\n" +
         (openMode.empty() ? std::string() : "OpenMode=" + openMode + "\r\n") + extra;
}

CIndexTreeBar& Tree(CProgramFixture& program) { return *program.Frame().TreeBar(); }

bool WaitForLoad(CProgramFixture& program) {
  // The row check matters because a tree whose load has not begun is not loading either.
  return WaitFor([&] { return !Tree(program).IsLoading() && Tree(program).GetTreeCtrl()->model()->rowCount() > 0; });
}

QString Shape(QTreeView* tree) { return Shape(tree->model(), QModelIndex()); }

QModelIndex FindItem(QTreeView* tree, const QString& text) {
  // The search goes depth first from the top row and stops at one hit, so a repeated label such as
  // "same" yields only its first item.
  const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), CIndexTreeModel::kLabelRole, text, 1,
                                                     Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? QModelIndex() : found.first();
}

int LeafCount(QTreeView* tree) { return LeafCount(tree->model(), QModelIndex()); }

// In viewport coordinates. The item's parents must be expanded, as a hidden item has an empty
// rectangle.
QPoint Center(QTreeView* tree, const QModelIndex& index) { return tree->visualRect(index).center(); }

std::string IndexPageRequests(const std::string& log) {
  std::string kept;
  size_t begin = 0;
  while (begin < log.size()) {
    // A last line without a newline ends at the log's size: for "a\nb" the ends are 1 and 3, and
    // begin then becomes 4, which stops the loop.
    const size_t end = std::min(log.find('\n', begin), log.size());
    const std::string_view line(log.data() + begin, end - begin);
    if (line.find("/orvantis/") != std::string_view::npos) kept.append(line).push_back('\n');
    begin = end + 1;
  }
  return kept;
}

// Controls are found by their resource id written in decimal as the object name; an unknown id
// gives null.
QDateTimeEdit* Picker(QDialog& dialog, int id) { return dialog.findChild<QDateTimeEdit*>(QString::number(id)); }
QAbstractButton* Button(QDialog& dialog, int id) { return dialog.findChild<QAbstractButton*>(QString::number(id)); }

void OnDateRangeDialog(CProgramFixture& program, std::function<void(CDateRangeDlg&)> answer) {
  // Paused before the command runs, or the dismisser could close the dialog ahead of the answer.
  program.Dismisser().SetPaused(true);
  QTimer::singleShot(100, &program.Dismisser(), [&program, answer = std::move(answer)] {
    program.Dismisser().SetPaused(false);
    if (auto* dialog = qobject_cast<CDateRangeDlg*>(QApplication::activeModalWidget())) answer(*dialog);
  });
}

void AnswerDateRange(CProgramFixture& program, const QDate& from, const QDate& to) {
  // The dates are captured by value because the answer runs after this function has returned.
  OnDateRangeDialog(program, [from, to](CDateRangeDlg& dialog) {
    Picker(dialog, res::IDC_RANGE_FROM)->setDate(from);
    Picker(dialog, res::IDC_RANGE_TO)->setDate(to);
    Button(dialog, res::IDOK)->click();
  });
}

bool ChooseRange(CProgramFixture& program, const QDate& from, const QDate& to) {
  // Queued first, since the command may not return until the dialog closes. Unlike WaitForLoad,
  // the wait below accepts an empty tree, which a range without entries can produce.
  AnswerDateRange(program, from, to);
  program.Frame().RouteCommand(res::ID_TREE_DATE_RANGE);
  return WaitFor([&] { return !Tree(program).IsLoading(); });
}

void ReadDateRange(CProgramFixture& program, ShownRange& shown, int button) {
  // The result is captured by reference and must outlive the dialog; seen stays false if none came
  // up.
  OnDateRangeDialog(program, [&shown, button](CDateRangeDlg& dialog) {
    shown.seen = true;
    shown.from = Picker(dialog, res::IDC_RANGE_FROM)->dateTime();
    shown.to = Picker(dialog, res::IDC_RANGE_TO)->dateTime();
    shown.addChecked = Button(dialog, res::IDC_RANGE_ADD)->isChecked();
    shown.addEnabled = Button(dialog, res::IDC_RANGE_ADD)->isEnabled();
    shown.openNewChecked = Button(dialog, res::IDC_RANGE_OPEN_NEW)->isChecked();
    Button(dialog, button)->click();
  });
}

std::pair<marvik::CTime, marvik::CTime> Range(CProgramFixture& program) {
  marvik::CTime from = 0, to = 0;
  Tree(program).GetLoader()->GetRange(from, to);
  return {from, to};
}

// Uses the local zone: under the one set in RunTreeTests, 16:00 UTC on 31 May is already 1 June.
QDate LocalDate(marvik::CTime time) { return QDateTime::fromSecsSinceEpoch(time).date(); }

int RunTreeTests(int argc, char** argv, const std::function<int(int, char**)>& run) {
  // The fixture's headings are dates in this zone.
  ::setenv("TZ", "JST-9", 1);
  return RunGuiTests(argc, argv, run);
}

}  // namespace marvik::test::tree
