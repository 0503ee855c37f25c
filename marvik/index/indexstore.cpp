#include "marvik/index/indexstore.h"

#include "marvik/index/article.h"
#include "marvik/index/enginelibrary.h"
#include "marvik/index/netdownloader.h"
#include "marvik/platform/datadirectory.h"
#include "marvik/platform/notifier.h"
#include "marvik/platform/textfile.h"

#include <algorithm>

namespace {

constexpr const char* kDownloadFailed = "トップページのダウンロードに失敗しました。";
constexpr const char* kAnalysisFailed = "解析に失敗しました。";

enum LineKind { kNone = 0, kHeading = 1, kSource = 2, kTitle = 3, kUrl = 4 };

}  // namespace

CIndexStore::CIndexStore() = default;

CIndexStore::~CIndexStore() = default;

std::string CIndexStore::LocalCopyPath(const std::string& url) {
  std::string name = GetUrlPath(url);
  std::replace(name.begin(), name.end(), '/', '_');
  return marvik::DataDirectory() + name + ".zel";
}

int CIndexStore::Load(const std::string& url, int mode) {
  Refresh(mode, LocalCopyPath(url), url);
  return 0;
}

void CIndexStore::Refresh(int mode, const std::string& path, const std::string& url) {
  if (mode != kAnalyseOnly) {
    CNetDownloader downloader;
    if (downloader.DownloadToFile(url, path) == 0) {
      ReportDownloadFailed();
      return;
    }
  }
  if (mode != kDownloadOnly && AnalyseFile(path) != 0) marvik::Notifier().ShowMessage(kAnalysisFailed);
}

void CIndexStore::ReportDownloadFailed() {
  // While the program closes, downloads are aborted on purpose; nobody is left to tell.
  if (!CNetDownloader::IsShutDown()) marvik::Notifier().ShowMessage(kDownloadFailed);
}

int CIndexStore::AnalyseFile(const std::string& path) {
  marvik::CTextFileReader reader(path);
  if (!reader.IsOpen()) return -1;
  CEngineLibrary engine;
  if (!engine.IsLoaded()) return -1;

  // Classify without the lock; the articles are added in one step at the end.
  std::vector<PendingArticle> found;
  PendingArticle current;
  std::string line;
  std::string text;
  while (reader.ReadLine(line)) {
    switch (engine.Analyse(line, text)) {
      case kHeading: current.date = text; break;
      case kSource: current.source = text; break;
      case kTitle: current.title = text; break;
      case kUrl:
        if (text.empty()) break;
        current.url = text;
        found.push_back(current);
        current.url.clear();
        current.title.clear();
        break;
      default: break;
    }
  }

  std::lock_guard lock(m_mutex);
  m_articles.reserve(m_articles.size() + found.size());
  m_titleIndex.reserve(m_titleIndex.size() + found.size());
  for (PendingArticle& entry : found) AddLocked(std::move(entry));
  return 0;
}

void CIndexStore::AddArticle(const std::string& date, const std::string& source, const std::string& title,
                             const std::string& url) {
  std::lock_guard lock(m_mutex);
  AddLocked({date, source, title, url});
}

void CIndexStore::AddLocked(PendingArticle&& entry) {
  // The key is the title followed by as many "0"s as it takes to be unused. Every key with
  // fewer "0"s than m_zerosTaken says is known to be taken, so the search starts there.
  // Titles seen only once need no such note.
  const auto hint = m_zerosTaken.find(entry.title);
  std::string key = entry.title + std::string(hint == m_zerosTaken.end() ? 0 : hint->second, '0');
  while (m_titleIndex.count(key) != 0) key.push_back('0');
  const size_t zeros = key.size() - entry.title.size();
  if (zeros > 0 || hint != m_zerosTaken.end()) m_zerosTaken[entry.title] = zeros + 1;

  auto article = std::make_unique<CArticle>();
  // Parsing a key asks the system for the time zone each time; a heading's articles share one.
  if (!m_articles.empty() && m_articles.back()->Date() == entry.date) {
    article->CopyDate(*m_articles.back());
  } else {
    article->SetDate(entry.date);
  }
  m_titleIndex.emplace(key, m_nCount);
  article->TakeTexts(std::move(entry.source), std::move(key), std::move(entry.url));
  m_articles.push_back(std::move(article));
  ++m_nCount;
}

int CIndexStore::FindIndex(const std::string& title) {
  std::lock_guard lock(m_mutex);
  const auto it = m_titleIndex.find(title);
  return it == m_titleIndex.end() ? -1 : it->second;
}

CArticle* CIndexStore::GetArticle(int index) {
  std::lock_guard lock(m_mutex);
  if (m_articles.empty()) return nullptr;
  if (index < 0) index = 0;
  return static_cast<size_t>(index) < m_articles.size() ? m_articles[static_cast<size_t>(index)].get() : nullptr;
}

int CIndexStore::GetCount() {
  std::lock_guard lock(m_mutex);
  return m_nCount;
}

void CIndexStore::Clear() {
  std::lock_guard lock(m_mutex);
  m_articles.clear();
  m_titleIndex.clear();
  m_zerosTaken.clear();
  m_nCount = 0;
}
