#include "marvik/index/archiveloader.h"

#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/settings/appsettings.h"

#include "marvik/index/rangejobs.h"

#include <algorithm>
#include <vector>

namespace {

// "0" + the number below 10, else the number itself: the archive file names' two-digit fields.
std::string TwoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

}  // namespace

CArchiveLoader::CArchiveLoader(CIndexStore* store, CAppSettings* settings)
    : m_pIndexStore(store), m_pSettings(settings) {}

CArchiveLoader::~CArchiveLoader() = default;

int CArchiveLoader::GetRange(marvik::CTime& from, marvik::CTime& to) const {
  std::lock_guard lock(m_mutex);
  from = m_rangeFrom;
  to = m_rangeTo;
  return 0;
}

void CArchiveLoader::ClearStore() { m_pIndexStore->Clear(); }

std::string CArchiveLoader::GetUrl(const std::string& title) const {
  // One locked look-up: an article found first and read later may be gone after a Clear().
  return m_pIndexStore->FindUrl(title);
}

int CArchiveLoader::LoadRange(marvik::CTime from, marvik::CTime to) {
  {
    std::lock_guard lock(m_mutex);
    m_rangeFrom = from;
    m_rangeTo = to;
  }
  if (from == 0 && to == 0) return 0;
  if (from > to) return -1;

  std::vector<std::string> urls;
  const marvik::LocalDateTime first = marvik::ToLocalDateTime(from);
  const marvik::LocalDateTime last = marvik::ToLocalDateTime(to);
  for (int year = first.year, month = first.month; year < last.year || (year == last.year && month <= last.month);) {
    std::string url = ArchiveUrl(year, month);
    if (!url.empty()) urls.push_back(std::move(url));
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }

  // Downloads and analyses overlap; the months are added in month order, so the articles, their
  // "0"-suffixed titles and the messages come out as they would with one month after another.
  CRangeJobs jobs(urls, m_pSettings->GetArchiveJobs());
  const RangeLoadOutcome outcome = AddInOrder(jobs, static_cast<int>(urls.size()));
  std::lock_guard lock(m_mutex);
  m_lastLoad = outcome;
  return 0;
}

CArchiveLoader::RangeLoadOutcome CArchiveLoader::AddInOrder(CRangeJobs& jobs, int total) {
  {
    std::lock_guard lock(m_mutex);
    m_running.push_back(&jobs);
  }
  RangeLoadOutcome outcome{total, 0, false};
  if (m_progress) m_progress(0, total);
  for (int i = 0; i < total; ++i) {
    std::optional<CIndexStore::PageLoad> page = jobs.Take(static_cast<size_t>(i));
    if (!page) break;  // cancelled: the months before stay, the later ones are dropped
    m_pIndexStore->AddPage(std::move(*page));
    ++outcome.done;
    if (m_progress) m_progress(outcome.done, total);
  }
  std::lock_guard lock(m_mutex);
  // Out of the list before the jobs end, so that a later cancel cannot reach them.
  m_running.erase(std::find(m_running.begin(), m_running.end(), &jobs));
  outcome.cancelled = outcome.done < total;
  return outcome;
}

void CArchiveLoader::CancelRangeLoad() {
  std::lock_guard lock(m_mutex);
  for (CRangeJobs* jobs : m_running) jobs->Cancel();
}

CArchiveLoader::RangeLoadOutcome CArchiveLoader::LastRangeLoad() const {
  std::lock_guard lock(m_mutex);
  return m_lastLoad;
}

namespace {

// Whether an article at `time` is shown with the range [from, to] chosen (both 0: none chosen).
// Articles without a time are shown whatever the range.
bool InRange(marvik::CTime time, marvik::CTime from, marvik::CTime to) {
  return (from == 0 && to == 0) || time == 0 || (from < time && time < to);
}

}  // namespace

std::optional<CArticle> CArchiveLoader::GetArticle(int index) const {
  std::optional<CArticle> article = m_pIndexStore->GetArticle(index);
  if (!article) return std::nullopt;
  marvik::CTime from = 0;
  marvik::CTime to = 0;
  GetRange(from, to);
  if (!InRange(article->GetTime(), from, to)) return std::nullopt;
  return article;
}

void CArchiveLoader::ForEachArticle(const std::function<void(const CArticle& article)>& visit) const {
  marvik::CTime from = 0;
  marvik::CTime to = 0;
  GetRange(from, to);  // before the walk: the store's lock is held while it visits
  m_pIndexStore->ForEachArticle(0, [&](int, const CArticle& article) {
    if (InRange(article.GetTime(), from, to)) visit(article);
  });
}

int CArchiveLoader::GetCount() const { return m_pIndexStore->GetCount(); }

CAppSettings* CArchiveLoader::GetSettings() const { return m_pSettings; }

CIndexStore* CArchiveLoader::GetStore() const { return m_pIndexStore; }

int CArchiveLoader::LoadMonth(int year, int month) {
  const std::string url = ArchiveUrl(year, month);
  if (url.empty()) return 0;
  return m_pIndexStore->Load(url, CIndexStore::kDownloadAndAnalyse);
}

std::string CArchiveLoader::ArchiveUrl(int year, int month) const {
  // The file names carry the year as a count from 2000, so earlier years have no page; rather
  // than guess at one, nothing is requested for them.
  if (year < 2000 || month < 1 || month > 12) return {};
  return m_pSettings->GetZelURL() + "sa" + TwoDigits(year - 2000) + TwoDigits(month) + ".html";
}
