// The tree's rebuild of 100,000 articles in each view, next to the toolkit's floor: the same
// number of items inserted into a bare QTreeWidget.
#include "bench/ratiotable.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/codepage.h"
#include "marvik/platform/notifier.h"
#include "marvik/platform/textfile.h"
#include "marvik/settings/appsettings.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/treebarhost.h"
#include "tools/index-site/sitegenerator.h"

#include <QApplication>
#include <QTreeView>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kArticles = 100000;

// The tree bar's host in a benchmark: nothing to show, no tabs.
class CQuietHost final : public ITreeBarHost {
 public:
  int ShowStatusText(const char*) override { return 1; }
  void NewTab() override {}
  ITabNavigator* ActiveNavigator() override { return nullptr; }
};

class CQuietNotifier final : public marvik::INotifier {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowStatusText(const std::string&) override {}
};

// One store of 100,000 articles from a generated page, shared by every benchmark.
struct Fixture {
  std::string dir;
  std::unique_ptr<CAppSettings> settings;
  CIndexStore store;
  std::vector<QString> titles;

  Fixture() {
    dir = (std::filesystem::temp_directory_path() / "marvik-tree-bench").string() + "/";
    std::filesystem::create_directories(dir);
    settings = std::make_unique<CAppSettings>(dir + "data.ini");
    settings->SetDateFormat("%Y/%m/%d");
    marvik::site::SiteOptions options;
    options.topArticles = kArticles;
    marvik::WriteTextFile(dir + "page.zel", marvik::site::CSiteGenerator(options).TopPage());
    store.AnalyseFile(dir + "page.zel");
    for (const auto& article : marvik::site::CSiteGenerator(options).TopArticles()) {
      titles.push_back(QString::fromStdString(marvik::Cp932ToUtf8(article.title)));
    }
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_BareTreeWidget(benchmark::State& state) {
  Fixture& fixture = Shared();
  QTreeWidget tree;
  for (auto _ : state) {
    tree.setUpdatesEnabled(false);
    tree.clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(fixture.titles.size()));
    for (const QString& title : fixture.titles) {
      auto* item = new QTreeWidgetItem;
      item->setText(0, title);
      items.append(item);
    }
    tree.addTopLevelItems(items);
    tree.setUpdatesEnabled(true);
  }
}

void BM_RebuildTree(benchmark::State& state) {
  Fixture& fixture = Shared();
  CQuietHost host;
  CIndexTreeBar bar(&host, &fixture.store, fixture.settings.get(), nullptr);
  bar.Initialize();  // its first load fails quietly (no URL): wait for it, then refill
  while (bar.IsLoading()) QCoreApplication::processEvents();
  fixture.store.Clear();
  fixture.store.AnalyseFile(fixture.dir + "page.zel");
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) bar.RebuildTree(mode);
  state.counters["groups"] = bar.GetTreeCtrl()->model()->rowCount();
}

BENCHMARK(BM_BareTreeWidget)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RebuildTree)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  CQuietNotifier quiet;
  marvik::SetNotifier(&quiet);
  benchmark::Initialize(&argc, argv);
  Shared();  // the store and the page are made before anything is measured
  marvik::bench::CRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  marvik::bench::PrintRatioTable(reporter.Times(),
                                 {
                                     {"rebuild by date vs bare tree", "BM_RebuildTree/0/iterations:3",
                                      "BM_BareTreeWidget/iterations:3", 1.5},
                                     {"rebuild by source vs bare tree", "BM_RebuildTree/1/iterations:3",
                                      "BM_BareTreeWidget/iterations:3", 1.5},
                                     {"rebuild by date and source vs bare tree", "BM_RebuildTree/2/iterations:3",
                                      "BM_BareTreeWidget/iterations:3", 1.5},
                                 });
  benchmark::Shutdown();
  marvik::SetNotifier(nullptr);
  return 0;
}
