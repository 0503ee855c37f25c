#include "marvik/index/indexstore.h"

#include "marvik/index/article.h"
#include "marvik/index/enginelibrary.h"
#include "marvik/index/netdownloader.h"
#include "marvik/platform/datadirectory.h"
#include "marvik/platform/notifier.h"
#include "marvik/platform/textfile.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>

namespace {

constexpr const char* kDownloadFailed = "トップページのダウンロードに失敗しました。";
constexpr const char* kAnalysisFailed = "解析に失敗しました。";
constexpr const char* kSaveFailed = "保存済みのコピーを書き込めませんでした: ";

enum LineKind { kNone = 0, kHeading = 1, kSource = 2, kTitle = 3, kUrl = 4 };

// About the fewest bytes an article takes in an index page (its heading's share, the source,
// title and URL lines with their markup): the site's pages take some 180.
constexpr std::uintmax_t kPageBytesPerArticle = 160;

// Gives `article` the time of its date key. Parsing a key asks the system for the time zone, so
// the articles of one heading share the time of the one before them.
void SetTime(CArticle& article, const CArticle* previous) {
  if (previous != nullptr && previous->Date() == article.Date()) {
    article.CopyTime(*previous);
  } else {
    article.ParseDate();
  }
}

}  // namespace

CIndexStore::CIndexStore() = default;

CIndexStore::~CIndexStore() = default;

std::string CIndexStore::LocalCopyPath(const std::string& url) {
  return marvik::DataDirectory() + UrlPathFileName(url, ".zel");
}

int CIndexStore::Load(const std::string& url, int mode) {
  Refresh(mode, LocalCopyPath(url), url);
  return 0;
}

void CIndexStore::Refresh(int mode, const std::string& path, const std::string& url) {
  if (mode == kAnalyseOnly) {
    if (AnalyseFile(path) != 0) ShowMessage(kAnalysisFailed);
    return;
  }
  CNetDownloader downloader;
  const FileDownloadResult result = downloader.RevalidateIntoFile(url, path);
  if (mode != kDownloadOnly) {
    AnalyseDownload(result, path, url, downloader.GetSaveError());
  } else if (result == FileDownloadResult::kFailed) {
    ReportDownloadFailed();
  } else if (result == FileDownloadResult::kSaveFailed) {
    PageLoad page;
    page.messages.push_back(PageLoad::Message::kSaveFailed);
    page.saveFailure = kSaveFailed + path + " (" + downloader.GetSaveError() + ")";
    AddPage(std::move(page));
  }
}

bool CIndexStore::LoadUnlessCancelled(const std::string& url, const std::atomic<bool>& cancel) {
  const std::string path = LocalCopyPath(url);
  CNetDownloader downloader;
  downloader.SetCancelFlag(&cancel);
  const FileDownloadResult result = downloader.RevalidateIntoFile(url, path);
  const bool cancelled = result == FileDownloadResult::kFailed && cancel.load();
  PageLoad page = ReadDownload(result, path, url, downloader.GetSaveError());
  // The user ended the download: that is no failure to tell them of.
  if (cancelled) std::erase(page.messages, PageLoad::Message::kDownloadFailed);
  AddPage(std::move(page));
  return cancelled;
}

void CIndexStore::AnalyseDownload(FileDownloadResult result, const std::string& path, const std::string& url,
                                  const std::string& saveError) {
  AddPage(ReadDownload(result, path, url, saveError));
}

CIndexStore::PageLoad CIndexStore::ReadDownload(FileDownloadResult result, const std::string& path,
                                                const std::string& url, const std::string& saveError) {
  PageLoad page;
  switch (result) {
    case FileDownloadResult::kWritten:
    case FileDownloadResult::kErrorWritten:
    case FileDownloadResult::kNotModified:
      if (!ReadPageArticles(path, page.articles, page.titleHashes)) {
        page.messages.push_back(PageLoad::Message::kAnalysisFailed);
      }
      return page;
    case FileDownloadResult::kFailed:
      page.messages.push_back(PageLoad::Message::kDownloadFailed);
      if (CNetDownloader::IsShutDown()) return page;
      break;
    case FileDownloadResult::kSaveFailed:
      page.messages.push_back(PageLoad::Message::kSaveFailed);
      page.saveFailure = kSaveFailed + path + " (" + saveError + ")";
      break;
    case FileDownloadResult::kErrorKept: break;
  }
  // The page could not be had: its last good local copy, if there is one, stands in for it. An
  // empty file holds no page (a 304 or an empty answer may have left one behind).
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  if (error) return page;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size == 0) return page;
  if (!ReadPageArticles(path, page.articles, page.titleHashes)) {
    page.articles.clear();
    page.titleHashes.clear();
    page.messages.push_back(PageLoad::Message::kAnalysisFailed);
    return page;
  }
  const auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written));
  page.savedCopy = CSavedCopy{url, seconds.time_since_epoch().count()};
  return page;
}

void CIndexStore::AddPage(PageLoad page) {
  for (const PageLoad::Message message : page.messages) {
    if (message == PageLoad::Message::kDownloadFailed) {
      ReportDownloadFailed();
    } else if (message == PageLoad::Message::kSaveFailed) {
      ShowMessage(page.saveFailure.c_str());
    } else {
      ShowMessage(kAnalysisFailed);
    }
  }
  AddAll(std::move(page.articles), std::move(page.titleHashes));
  if (page.savedCopy) {
    std::lock_guard lock(m_mutex);
    m_savedCopies.push_back(std::move(*page.savedCopy));
  }
}

std::vector<CSavedCopy> CIndexStore::SavedCopies() {
  std::lock_guard lock(m_mutex);
  return m_savedCopies;
}

void CIndexStore::ReportDownloadFailed() {
  // While the program closes, downloads are aborted on purpose; nobody is left to tell.
  if (!CNetDownloader::IsShutDown()) ShowMessage(kDownloadFailed);
}

void CIndexStore::ShowMessage(const char* text) {
  {
    std::lock_guard lock(m_mutex);
    if (m_bQuiet) {
      m_quietMessages.emplace_back(text);
      return;
    }
  }
  marvik::Notifier().ShowMessage(text);  // without the lock: it waits for the user
}

void CIndexStore::SetQuiet(bool quiet) {
  std::lock_guard lock(m_mutex);
  m_bQuiet = quiet;
}

std::vector<std::string> CIndexStore::TakeQuietMessages() {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_quietMessages, {});
}

int CIndexStore::AnalyseFile(const std::string& path) {
  std::vector<CArticle> found;
  std::vector<std::uint32_t> hashes;
  if (!ReadPageArticles(path, found, hashes)) return -1;
  AddAll(std::move(found), std::move(hashes));
  return 0;
}

bool CIndexStore::ReadPageArticles(const std::string& path, std::vector<CArticle>& found,
                                   std::vector<std::uint32_t>& hashes) {
  marvik::CTextFileReader reader(path);
  if (!reader.IsOpen()) return false;
  CEngineLibrary engine;
  if (!engine.IsLoaded()) return false;
  // Room for the articles a page of this size usually holds, so that the list is not moved
  // again and again as it grows; a page holding more grows it as usual.
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  if (!error) {
    const size_t expected = static_cast<size_t>(bytes / kPageBytesPerArticle);
    found.reserve(found.size() + expected);
    hashes.reserve(hashes.size() + expected);
  }

  // The articles are made without the lock, straight from the lines, and added in one step.
  std::string date;
  std::string source;
  std::string title;
  std::string_view text;
  // The lines go to the engine where the reader has them: none is copied.
  reader.ForEachLineInPlace([&](const char* line) {
    switch (engine.AnalyseInPlace(line, text)) {
      case kHeading: date.assign(text); break;
      case kSource: source.assign(text); break;
      case kTitle: title.assign(text); break;
      case kUrl: {
        if (text.empty()) break;
        CArticle& article = found.emplace_back();
        article.SetTexts(date, source, title, text);
        SetTime(article, found.size() > 1 ? &found[found.size() - 2] : nullptr);
        hashes.push_back(HashOf(article.Title()));
        title.clear();
        break;
      }
      default: break;
    }
  });
  return true;
}

void CIndexStore::AddAll(std::vector<CArticle> found, std::vector<std::uint32_t> hashes) {
  if (found.empty()) return;
  // The titles are hashed before the lock is taken.
  if (hashes.size() != found.size()) {
    hashes.resize(found.size());
    for (size_t i = 0; i < found.size(); ++i) hashes[i] = HashOf(found[i].Title());
  }
  std::lock_guard lock(m_mutex);
  ReserveLocked(found.size());
  // The slot of an article a few places ahead is fetched while the current one is placed: the
  // index of a large store does not fit in the cache, and each article would wait for its slot.
  constexpr size_t kAhead = 8;
  const size_t mask = m_slots.size() - 1;
  for (size_t i = 0; i < found.size(); ++i) {
    if (i + kAhead < found.size()) __builtin_prefetch(&m_slots[hashes[i + kAhead] & mask]);
    AddLocked(std::move(found[i]), hashes[i]);
  }
}

void CIndexStore::AddArticle(const std::string& date, const std::string& source, const std::string& title,
                             const std::string& url) {
  CArticle article;
  article.SetTexts(date, source, title, url);
  std::lock_guard lock(m_mutex);
  SetTime(article, m_articles.empty() ? nullptr : &m_articles.back());
  ReserveLocked(1);
  const std::uint32_t hash = HashOf(article.Title());
  AddLocked(std::move(article), hash);
}

std::uint64_t CIndexStore::StemHashOf(std::string_view title, size_t& zeros) {
  size_t end = title.size();
  while (end > 0 && title[end - 1] == '0') --end;
  zeros = title.size() - end;
  return std::hash<std::string_view>{}(title.substr(0, end));
}

std::uint32_t CIndexStore::MixHash(std::uint64_t stem, size_t zeros) {
  // Each "0" moves the hash by an odd constant; the multiply spreads the sum over the bits a
  // slot number takes.
  std::uint64_t hash = stem + static_cast<std::uint64_t>(zeros) * 0x9e3779b97f4a7c15ULL;
  hash ^= hash >> 32;
  hash *= 0xd6e8feb86659fd93ULL;
  hash ^= hash >> 32;
  return static_cast<std::uint32_t>(hash);
}

std::uint32_t CIndexStore::HashOf(std::string_view title) {
  size_t zeros = 0;
  const std::uint64_t stem = StemHashOf(title, zeros);
  return MixHash(stem, zeros);
}

namespace {

// Whether `stored` is `title` followed by `zeros` "0"s.
bool IsKey(std::string_view stored, std::string_view title, size_t zeros) {
  return stored.size() == title.size() + zeros && stored.starts_with(title) &&
         stored.find_first_not_of('0', title.size()) == std::string_view::npos;
}

}  // namespace

int CIndexStore::FindLocked(std::string_view title, size_t zeros, std::uint32_t hash) const {
  if (m_slots.empty()) return -1;
  const size_t mask = m_slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = m_slots[i];
    if (slot.article < 0) return -1;
    if (slot.hash == hash && IsKey(m_articles[static_cast<size_t>(slot.article)].Title(), title, zeros)) {
      return slot.article;
    }
  }
}

void CIndexStore::ReserveLocked(size_t more) {
  const size_t needed = (static_cast<size_t>(m_nCount) + more) * 3 / 2 + 1;
  if (needed <= m_slots.size()) return;
  size_t size = 64;
  while (size < needed) size *= 2;
  std::vector<Slot> slots(size);
  // The stored hashes place every article again without reading a title.
  for (const Slot& slot : m_slots) {
    if (slot.article < 0) continue;
    size_t i = slot.hash & (size - 1);
    while (slots[i].article >= 0) i = (i + 1) & (size - 1);
    slots[i] = slot;
  }
  m_slots.swap(slots);
}

void CIndexStore::AddLocked(CArticle article, std::uint32_t hash) {
  const int holder = FindLocked(article.Title(), 0, hash);
  if (holder >= 0) {
    // The key is the title followed by as many "0"s as it takes to be unused. Every key with
    // fewer "0"s than m_zerosTaken says is known to be taken, so the search starts there.
    // Titles seen only once need no such note.
    std::uint32_t& taken = m_zerosTaken[holder];
    size_t ownZeros = 0;
    const std::uint64_t stem = StemHashOf(article.Title(), ownZeros);
    size_t zeros = std::max<size_t>(taken, 1);
    for (;; ++zeros) {
      hash = MixHash(stem, ownZeros + zeros);
      if (FindLocked(article.Title(), zeros, hash) < 0) break;
    }
    taken = static_cast<std::uint32_t>(zeros + 1);
    article.AppendZerosToTitle(zeros);
  }
  // The caller has made room: a free slot is always found.
  const size_t mask = m_slots.size() - 1;
  size_t i = hash & mask;
  while (m_slots[i].article >= 0) i = (i + 1) & mask;
  m_slots[i] = {hash, m_nCount};
  m_articles.push_back(std::move(article));
  ++m_nCount;
}

int CIndexStore::FindIndex(const std::string& title) {
  std::lock_guard lock(m_mutex);
  return FindLocked(title, 0, HashOf(title));
}

std::string CIndexStore::FindUrl(const std::string& title) {
  std::lock_guard lock(m_mutex);
  std::string url;
  const int index = FindLocked(title, 0, HashOf(title));
  if (index >= 0) m_articles[static_cast<size_t>(index)].GetUrl(url);
  return url;
}

std::optional<CArticle> CIndexStore::GetArticle(int index) {
  std::lock_guard lock(m_mutex);
  if (m_articles.empty()) return std::nullopt;
  if (index < 0) index = 0;
  if (static_cast<size_t>(index) >= m_articles.size()) return std::nullopt;
  return m_articles[static_cast<size_t>(index)];
}

int CIndexStore::ForEachArticle(int first, const std::function<void(int index, const CArticle& article)>& visit) {
  size_t i = static_cast<size_t>(std::max(first, 0));
  for (;;) {
    std::lock_guard lock(m_mutex);
    const size_t end = std::min(m_articles.size(), i + kVisitBatch);
    if (i >= end) return static_cast<int>(i);
    for (; i < end; ++i) visit(static_cast<int>(i), m_articles[i]);
  }
}

int CIndexStore::GetCount() {
  std::lock_guard lock(m_mutex);
  return m_nCount;
}

void CIndexStore::ShrinkToFit() {
  std::lock_guard lock(m_mutex);
  m_articles.shrink_to_fit();
}

void CIndexStore::Clear() {
  std::lock_guard lock(m_mutex);
  m_articles.clear();
  std::vector<Slot>().swap(m_slots);
  m_zerosTaken.clear();
  m_nCount = 0;
  m_savedCopies.clear();
}
