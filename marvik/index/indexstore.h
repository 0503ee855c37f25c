#pragma once

#include "marvik/index/savedcopy.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "marvik/index/article.h"
#include "marvik/index/articleindex.h"
#include "marvik/index/pageload.h"

enum class FileDownloadResult;

// Every article the program knows: those of the index site's top page and of the monthly
// archive pages loaded since the last Clear(), in load order, with an index by title.
// Pages are downloaded into local copies (".zel" files in the data folder), read back line by
// line and classified by the engine. Safe to use from several threads: one mutex guards the
// articles, and no lock is held during a download, so readers never wait for the network.
// No article leaves the store: readers get a copy, or are lent one for the length of a call
// made under the lock, so that a Clear() on another thread never deletes an article in use.
class CIndexStore {
 public:
  // Load modes.
  static constexpr int kDownloadAndAnalyse = 0;
  static constexpr int kDownloadOnly = 1;
  static constexpr int kAnalyseOnly = 2;

  CIndexStore();
  CIndexStore(const CIndexStore&) = delete;
  CIndexStore& operator=(const CIndexStore&) = delete;

  // As `mode` says, downloads `url` into the local copy at `path` (revalidating a copy that
  // has validators, see CNetDownloader::RevalidateIntoFile) and analyses it (see
  // AnalyseDownload); a failure is shown as a message ("トップページのダウンロードに失敗しました。"
  // or "解析に失敗しました。").
  virtual void Refresh(int mode, const std::string& path, const std::string& url);
  // The index of the article whose stored title equals `title` byte for byte, or -1.
  virtual int FindIndex(const std::string& title);
  // A copy of the article at `index`, taken while the store is locked; an index below 0 gives
  // the first one; an index at or past the end (or an empty store) gives none.
  virtual std::optional<CArticle> GetArticle(int index);
  // Calls `visit(index, article)` for each article from `first` on, in store order, until the
  // end of the store, which is asked again as the walk goes on. The article is lent for the call
  // only, with the store locked, so `visit` must not call the store. The lock is let go every
  // kVisitBatch articles, so that a load or a reader on another thread waits for one batch at
  // most; a Clear() in such a gap ends the walk unless articles are added again meanwhile.
  // Returns the index after the last article visited.
  int ForEachArticle(int first, const std::function<void(int index, const CArticle& article)>& visit);
  static constexpr int kVisitBatch = 4096;
  virtual int GetCount();
  // The URL of the article whose stored title equals `title`, copied while the store is locked;
  // "" when there is none or it has no URL. Safe while another thread clears the store.
  std::string FindUrl(const std::string& title);
  // Reads the page at `path` and appends one article per URL line. 0 when the file was read
  // (even without articles); -1 when it cannot be opened or the engine is missing.
  virtual int AnalyseFile(const std::string& path);
  // Refresh() with the local copy named after the URL's path; returns 0.
  virtual int Load(const std::string& url, int mode);
  virtual ~CIndexStore();
  // Appends one article; its title is made unique by appending "0"s.
  virtual void AddArticle(const std::string& date, const std::string& source, const std::string& title,
                          const std::string& url);

  // Deletes every article and forgets the saved copies (copies of articles handed out before
  // stay as they are).
  void Clear();
  // Gives back the spare room that the list of articles keeps for pages still to come, once a
  // load has added all of its pages (at most one block of the list).
  void ShrinkToFit();
  // Analyses the local copy at `path` after a download of `url` into it ended with `result`. A
  // page written by the download, or confirmed unchanged by the server (304), is analysed. A
  // page that could not be had is reported (refused or broken off: the download message; an
  // error status: nothing, as such a page is a document) and, when a local copy exists, that
  // last good copy is analysed in its place and recorded among SavedCopies().
  // AnalyseDownload is AddPage(ReadDownload(...)).
  // `saveError` is the reason a kSaveFailed copy could not be written.
  void AnalyseDownload(FileDownloadResult result, const std::string& path, const std::string& url,
                       const std::string& saveError = {});
  // Load() with kDownloadAndAnalyse whose download ends within a fraction of a second once
  // `cancel` is raised (also when it was raised before). A download cut short so is no failure
  // to report: the page's last good copy, if there is one, stands in for it as for a failed
  // download (SavedCopies()), and nothing is shown. True when the cancel cut the download short.
  bool LoadUnlessCancelled(const std::string& url, const std::atomic<bool>& cancel);

  // A page's articles and what its load has to report (see CPageLoad).
  using PageLoad = CPageLoad;
  // What AnalyseDownload would report and add, read without touching the store (see
  // CPageReader::ReadDownload). Safe on any number of threads at once (for different pages).
  static PageLoad ReadDownload(FileDownloadResult result, const std::string& path, const std::string& url,
                               const std::string& saveError = {});
  // Shows the page's messages, then appends its articles (each title made unique against
  // everything stored before it) and records its saved copy. Pages read apart and added in
  // one order give exactly the store of AnalyseDownload called in that order.
  void AddPage(PageLoad page);
  // The pages analysed from a saved copy since the last Clear(), in load order.
  std::vector<CSavedCopy> SavedCopies();
  // Shows the message of a failed page download (not while the program is closing, when
  // downloads are cut short on purpose). For callers that download pages themselves.
  void ReportDownloadFailed();
  // While quiet, the store's failure messages are kept for TakeQuietMessages() instead of being
  // shown, so that a load nobody watches does not stack up message boxes.
  void SetQuiet(bool quiet);
  // The messages kept while quiet, oldest first; the store forgets them.
  std::vector<std::string> TakeQuietMessages();

  // The local copy of `url`: the data folder + the URL's path with each "/" as "_" + ".zel"
  // (a name too long for the file system is cut and ends in a hash; see UrlPathFileName).
  static std::string LocalCopyPath(const std::string& url);

 private:
  // Appends `found`, whose titles have `hashes` (made here when the sizes differ).
  void AddAll(std::vector<CArticle> found, std::vector<std::uint32_t> hashes);
  // Shows `text` as a message, or keeps it while quiet.
  void ShowMessage(const char* text);

  std::mutex m_mutex;
  CArticleIndex m_articles;
  std::vector<CSavedCopy> m_savedCopies;
  bool m_bQuiet = false;  // guarded by m_mutex, as m_quietMessages
  std::vector<std::string> m_quietMessages;
};
