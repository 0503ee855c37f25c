// marvik-index: reads an index page the way the browser does and prints its articles.
//
//   marvik-index [--raw] [--read-state] [--unread] URL
//                                     download URL into its local copy, then analyse it
//   marvik-index [--raw] --file PATH  analyse a local copy without going to the network
//   marvik-index [--raw] [--jobs N] --from YYYY-MM --to YYYY-MM ZELURL
//                                     load the archive months of that range through the
//                                     browser's range loader and print them month by month
//
// One article per line, tab-separated: index, date key, time (seconds since 1970, 0 when
// none), source, title, URL. Texts are converted from code page 932 to UTF-8 unless --raw is
// given. --read-state adds a seventh column, 1 for an article read in the browser and 0 for
// one not, from the state database of the data folder (read only: the browser may be running);
// --unread prints only the unread ones. Messages go to stderr; the exit status is 1 when the download or the analysis failed.
// A page that cannot be had (refused, broken off, too slow, an error status) is read from its
// last good local copy, and stderr says so. Downloads keep to the limits of data.ini's
// "Network" section (LowSpeedBytes, LowSpeedSeconds, MaxSeconds), as the browser's do.

#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/index/transferlimits.h"
#include "marvik/platform/codepage.h"
#include "marvik/platform/datadirectory.h"
#include "marvik/platform/localtime.h"
#include "marvik/platform/notifier.h"
#include "marvik/settings/appsettings.h"
#include "marvik/state/readmarksnapshot.h"
#include "marvik/state/statedatabase.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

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

// The settings a range load reads: the index URL from the command line, and the number of jobs
// from it too when given, else from data.ini as the browser has it.
class CRangeSettings final : public CAppSettings {
 public:
  CRangeSettings(std::string zelUrl, int jobs) : m_strZelUrl(std::move(zelUrl)), m_nJobs(jobs) {
    // Archive page names are appended to it, as to the browser's setting.
    if (m_strZelUrl.empty() || m_strZelUrl.back() != '/') m_strZelUrl.push_back('/');
  }
  std::string GetZelURL() const override { return m_strZelUrl; }
  int GetArchiveJobs() const override { return m_nJobs > 0 ? m_nJobs : CAppSettings::GetArchiveJobs(); }

 private:
  std::string m_strZelUrl;
  int m_nJobs;
};

int Usage() {
  std::fputs("usage: marvik-index [--raw] [--read-state] [--unread] URL\n"
             "       marvik-index [--raw] [--read-state] [--unread] --file PATH\n"
             "       marvik-index [--raw] [--read-state] [--unread] [--jobs N] --from YYYY-MM --to YYYY-MM ZELURL\n",
             stderr);
  return 2;
}

template <typename T>
bool ParseNumber(std::string_view text, T low, T high, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// "YYYY-MM" as the local time of that month's first day at 00:00.
std::optional<marvik::CTime> MonthStart(std::string_view text) {
  int year = 0;
  int month = 0;
  if (text.size() != 7 || text[4] != '-' || !ParseNumber(text.substr(0, 4), 1970, 2037, year) ||
      !ParseNumber(text.substr(5), 1, 12, month)) {
    return std::nullopt;
  }
  return marvik::MakeLocalTime(year, month, 1, 0, 0, 0);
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

// How the lines are printed: the texts' code, and the read marks (null when not asked for).
struct Output {
  bool raw = false;
  const CReadMarkSnapshot* marks = nullptr;
  bool readState = false;  // a seventh column
  bool unreadOnly = false;
};

// Prints the articles from `first` on; returns the index after the last one. Skipped rows keep
// their index out of the first column, so that it stays the store's.
int PrintArticles(CIndexStore& store, const Output& out, int first = 0) {
  return store.ForEachArticle(first, [&out](int i, const CArticle& article) {
    const bool read = out.marks != nullptr && out.marks->IsRead(std::string(article.Url()));
    if (out.unreadOnly && read) return;
    const bool raw = out.raw;
    std::string line = std::to_string(i) + '\t' + Field(article, &CArticle::GetDate, raw) + '\t' +
                       std::to_string(article.GetTime()) + '\t' + Field(article, &CArticle::GetSource, raw) + '\t' +
                       Field(article, &CArticle::GetTitle, raw) + '\t' + Field(article, &CArticle::GetUrl, raw);
    if (out.readState) line += read ? "\t1" : "\t0";
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  });
}

// A page that could not be had is read from its last good copy, as the browser does; say so.
void ReportSavedCopies(CIndexStore& store) {
  const std::string saved = SavedCopyStatusText(store.SavedCopies());
  if (!saved.empty()) std::fprintf(stderr, "%s\n", saved.c_str());
}

// Loads the months from `from` to `to` with the range loader and prints each month's articles
// as soon as it has been added, so that output follows month order.
void LoadAndPrintRange(CIndexStore& store, const std::string& zelUrl, int jobs, marvik::CTime from, marvik::CTime to,
                       const Output& out) {
  CRangeSettings settings(zelUrl, jobs);
  CArchiveLoader loader(&store, &settings);
  int printed = 0;
  loader.SetProgressHandler([&](int, int) {
    printed = PrintArticles(store, out, printed);
    std::fflush(stdout);
  });
  loader.LoadRange(from, to);
}

}  // namespace

int main(int argc, char** argv) {
  bool raw = false;
  std::string file;
  std::string url;
  std::optional<marvik::CTime> from;
  std::optional<marvik::CTime> to;
  int jobs = 0;
  Output out;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--raw") == 0) {
      raw = true;
    } else if (std::strcmp(argv[i], "--read-state") == 0) {
      out.readState = true;
    } else if (std::strcmp(argv[i], "--unread") == 0) {
      out.unreadOnly = true;
    } else if (std::strcmp(argv[i], "--file") == 0 && hasValue) {
      file = argv[++i];
    } else if (std::strcmp(argv[i], "--from") == 0 && hasValue) {
      if (!(from = MonthStart(argv[++i]))) return Usage();
    } else if (std::strcmp(argv[i], "--to") == 0 && hasValue) {
      if (!(to = MonthStart(argv[++i]))) return Usage();
    } else if (std::strcmp(argv[i], "--jobs") == 0 && hasValue) {
      if (!ParseNumber(std::string_view(argv[++i]), 1, CAppSettings::kMaxArchiveJobs, jobs)) return Usage();
    } else if (argv[i][0] != '-' && url.empty()) {
      url = argv[i];
    } else {
      return Usage();
    }
  }
  if (file.empty() == url.empty()) return Usage();
  const bool range = from || to || jobs > 0;
  if (range && (!from || !to || !file.empty() || *from > *to)) return Usage();

  out.raw = raw;
  CReadMarkSnapshot marks;
  if (out.readState || out.unreadOnly) {
    std::string problem;
    if (!marks.Load(marvik::DataDirectory() + CStateDatabase::kFileName, problem)) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
    out.marks = &marks;
  }

  CFailureNotifier notifier;
  marvik::SetNotifier(&notifier);
  CIndexStore store;
  if (file.empty()) {
    // The download's local copy goes into the data folder: not into another user's.
    if (const std::string problem = marvik::DataDirectoryProblem(); !problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
    CNetDownloader::SetDefaultLimits(CTransferLimits::FromSettings(CAppSettings()));
    if (range) {
      LoadAndPrintRange(store, url, jobs, *from, *to, out);
    } else {
      store.Load(url, CIndexStore::kDownloadAndAnalyse);
      PrintArticles(store, out);
    }
    ReportSavedCopies(store);
  } else {
    store.Refresh(CIndexStore::kAnalyseOnly, file, "");
    PrintArticles(store, out);
  }
  marvik::SetNotifier(nullptr);
  return notifier.Failed() ? 1 : 0;
}
