// marvik-index: reads an index page the way the browser does and prints its articles.
//
//   marvik-index [--raw] URL          download URL into its local copy, then analyse it
//   marvik-index [--raw] --file PATH  analyse a local copy without going to the network
//
// One article per line, tab-separated: index, date key, time (seconds since 1970, 0 when
// none), source, title, URL. Texts are converted from code page 932 to UTF-8 unless --raw is
// given. Messages go to stderr; the exit status is 1 when the download or the analysis failed.
// A page that cannot be had (refused, broken off, an error status) is read from its last good
// local copy, and stderr says so.

#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/codepage.h"
#include "marvik/platform/datadirectory.h"
#include "marvik/platform/notifier.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Passes messages on to stderr and remembers that one was shown: each one reports a failure.
class CFailureNotifier final : public marvik::INotifier {
 public:
  void ShowMessage(const std::string& text) override {
    m_bFailed = true;
    m_stderr.ShowMessage(text);
  }
  void ShowStatusText(const std::string&) override {}
  bool Failed() const { return m_bFailed; }

 private:
  marvik::CStderrNotifier m_stderr;
  bool m_bFailed = false;
};

int Usage() {
  std::fputs("usage: marvik-index [--raw] URL\n"
             "       marvik-index [--raw] --file PATH\n",
             stderr);
  return 2;
}

std::string Field(const CArticle& article, int (CArticle::*getter)(std::string&) const, bool raw) {
  std::string value;
  (article.*getter)(value);
  // Tabs and line breaks inside a field would break the one-line-per-article form.
  for (char& c : value) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return raw ? value : marvik::Cp932ToUtf8(value);
}

void PrintArticles(CIndexStore& store, bool raw) {
  store.ForEachArticle(0, [raw](int i, const CArticle& article) {
    const std::string line = std::to_string(i) + '\t' + Field(article, &CArticle::GetDate, raw) + '\t' +
                             std::to_string(article.GetTime()) + '\t' + Field(article, &CArticle::GetSource, raw) +
                             '\t' + Field(article, &CArticle::GetTitle, raw) + '\t' +
                             Field(article, &CArticle::GetUrl, raw) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  });
}

}  // namespace

int main(int argc, char** argv) {
  bool raw = false;
  std::string file;
  std::string url;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--raw") == 0) {
      raw = true;
    } else if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc) {
      file = argv[++i];
    } else if (argv[i][0] != '-' && url.empty()) {
      url = argv[i];
    } else {
      return Usage();
    }
  }
  if (file.empty() == url.empty()) return Usage();

  CFailureNotifier notifier;
  marvik::SetNotifier(&notifier);
  CIndexStore store;
  if (file.empty()) {
    // The download's local copy goes into the data folder: not into another user's.
    if (const std::string problem = marvik::DataDirectoryProblem(); !problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
    store.Load(url, CIndexStore::kDownloadAndAnalyse);
    // A page that could not be had is read from its last good copy, as the browser does; say so.
    const std::string saved = SavedCopyStatusText(store.SavedCopies());
    if (!saved.empty()) std::fprintf(stderr, "%s\n", saved.c_str());
  } else {
    store.Refresh(CIndexStore::kAnalyseOnly, file, "");
  }
  PrintArticles(store, raw);
  marvik::SetNotifier(nullptr);
  return notifier.Failed() ? 1 : 0;
}
