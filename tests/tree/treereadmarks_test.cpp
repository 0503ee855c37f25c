// Marking by address in the shown tree: every leaf whose article has the address is marked (two
// articles may share one), whether the tree's build brought its index of addresses or the
// marks make one of their own (a build without read state);
// an address the tree does not show marks nothing and records nothing.
#include "marvik/index/archiveloader.h"
#include "marvik/index/indexstore.h"
#include "marvik/settings/appsettings.h"
#include "marvik/tree/articleflagcache.h"
#include "marvik/tree/indextreebuilder.h"
#include "marvik/tree/indextreemodel.h"
#include "marvik/tree/treereadmarks.h"
#include "tests/support/tempdir.h"

#include <QIcon>
#include <QTest>

#include <string>
#include <vector>

namespace {

enum class Build { kWithCache, kWithoutCache, kFiltered };

}  // namespace

// Lets Qt Test carry the enum in a QVariant from addColumn to QFETCH. It stands outside the
// namespace because the macro specialises a template of the global namespace.
Q_DECLARE_METATYPE(Build)

class TreeReadMarksTest final : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Qt Test finds the rows by this name, the test's own plus _data, and runs the test once for
  // each row.
  void marksEveryLeafAtTheAddress_data();
  void marksEveryLeafAtTheAddress();
};

void TreeReadMarksTest::marksEveryLeafAtTheAddress_data() {
  QTest::addColumn<Build>("build");
  QTest::addColumn<QString>("url");
  QTest::addColumn<QStringList>("marked");  // the titles of the leaves read afterwards
  QTest::newRow("shared address, build's index") << Build::kWithCache << QStringLiteral("http://a/1") << QStringList{QStringLiteral("Same"), QStringLiteral("Other")};
  QTest::newRow("suffixed title, build's index") << Build::kWithCache << QStringLiteral("http://a/2") << QStringList{QStringLiteral("Same0")};
  QTest::newRow("shared address, own index") << Build::kWithoutCache << QStringLiteral("http://a/1") << QStringList{QStringLiteral("Same"), QStringLiteral("Other")};
  QTest::newRow("filtered out") << Build::kFiltered << QStringLiteral("http://a/1") << QStringList{};
  QTest::newRow("no such address") << Build::kWithCache << QStringLiteral("http://a/404") << QStringList{};
}

void TreeReadMarksTest::marksEveryLeafAtTheAddress() {
  QFETCH(Build, build);
  QFETCH(QString, url);
  QFETCH(QStringList, marked);
  marvik::test::CScopedDataDir data;
  CAppSettings settings(data.File("data.ini"));
  settings.SetDateFormat("%Y/%m/%d");
  CIndexStore store;
  store.AddArticle("200306-010900", "alpha.example", "Same", "http://a/1");
  store.AddArticle("200306-010900", "beta.example", "Same", "http://a/2");  // stored as "Same0"
  store.AddArticle("200306-031200", "alpha.example", "Other", "http://a/1");
  store.AddArticle("200306-031200", "beta.example", "Last", "http://a/3");
  CArchiveLoader loader(&store, &settings);

  CArticleFlagCache flags;
  CIndexTreeBuilder builder(settings.GetDateFormat());
  builder.SetReadLookup([](const std::string&) { return false; });
  if (build != Build::kWithoutCache) builder.SetFlagCache(&flags);
  CTreeBuildOptions options;
  if (build == Build::kFiltered) options.filter = CTreeFilter("Last");
  builder.Build(CIndexTreeBuilder::VIEW_BY_DATE, loader, options);
  CIndexTreeModel model(QIcon(), QIcon(), nullptr);
  model.SwapContent(builder.Content());
  std::vector<std::string> recorded;
  CTreeReadMarks marks(
      &model, [&store](const std::string& title) { return store.FindUrl(title); },
      [](const std::string&) { return false; },
      [&recorded](const std::string& address, bool read) { recorded.push_back(address + (read ? " read" : " unread")); });
  marks.Forget();  // as the bar does after each new content

  const std::string address = url.toStdString();
  QCOMPARE(marks.Mark(address, true), !marked.isEmpty());
  QCOMPARE(recorded, marked.isEmpty() ? std::vector<std::string>{} : std::vector<std::string>{address + " read"});
  QStringList read;
  const CIndexTreeContent& content = model.GetContent();
  for (int node = 0; node < model.NodeCount(); ++node) {
    if (!content.nodes[node].group && model.IndexOf(node).data(CIndexTreeModel::kReadRole).toBool()) {
      read.append(QString::fromStdString(std::string(content.BytesOf(node))));
    }
  }
  read.sort();
  marked.sort();
  QCOMPARE(read, marked);
}

QTEST_MAIN(TreeReadMarksTest)
#include "treereadmarks_test.moc"
