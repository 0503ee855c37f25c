#pragma once

#include "marvik/platform/localtime.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "marvik/index/article.h"

class CAppSettings;
class CIndexStore;
class CRangeJobs;

// The tree bar's view of the index store: loads the archive pages of a range of months into the
// store, hands out only the articles whose time lies inside the chosen range, finds an article's
// URL from the title shown in the tree. Safe to call from several threads: one mutex guards the
// range and the loads under way, and it is never held during a download.
class CArchiveLoader {
 public:
  // Borrows `store` and `settings`, which must outlive the loader.
  CArchiveLoader(CIndexStore* store, CAppSettings* settings);
  CArchiveLoader(const CArchiveLoader&) = delete;
  CArchiveLoader& operator=(const CArchiveLoader&) = delete;

  // Copies the chosen range out (both 0: none chosen); returns 0.
  virtual int GetRange(marvik::CTime& from, marvik::CTime& to) const;
  // Empties the store.
  virtual void ClearStore();
  // The URL of the article whose stored title equals `title` byte for byte; "" when there is
  // no such article or it has no URL.
  virtual std::string GetUrl(const std::string& title) const;
  // Remembers [from, to] as the chosen range (always, even when -1 is returned) and appends the
  // archive page of every local calendar month from from's month to to's month, oldest first,
  // to the store. Both 0: nothing is loaded, 0. from later than to: nothing is loaded, -1.
  // Otherwise 0; a month that fails is reported by the store's message and the others load.
  // As many months as the settings' GetArchiveJobs() are downloaded (revalidated against
  // their local copies) and analysed at once, each into a list of its own; the lists are added
  // to the store strictly in month order, so the store ends up exactly as if the months had
  // been loaded one after another with LoadMonth. Blocks until every month has been added, or
  // until the load is cancelled (CancelRangeLoad, or CNetDownloader::Shutdown, which makes
  // the months left fail quietly).
  virtual int LoadRange(marvik::CTime from, marvik::CTime to);
  // A copy of the store's article at `index` when there is no chosen range, when the article has
  // no time, or when its time lies strictly between the range's ends; none otherwise (and for an
  // index past the end of the store).
  virtual std::optional<CArticle> GetArticle(int index) const;
  // Calls `visit` with each article GetArticle would give, in store order, through the store's
  // ForEachArticle: the article is lent for the call only, and `visit` must not call the store.
  // The range is read once, as the walk starts.
  void ForEachArticle(const std::function<void(const CArticle& article)>& visit) const;
  // The store's article count.
  virtual int GetCount() const;
  virtual CAppSettings* GetSettings() const;
  virtual CIndexStore* GetStore() const;
  virtual ~CArchiveLoader();
  // Downloads and analyses the archive page of `year`/`month` (1 to 12) into the store, with the
  // store's messages on failure; returns 0. A year before 2000 (or a month outside 1 to 12)
  // has no archive page: nothing is requested.
  virtual int LoadMonth(int year, int month);

  // Called by LoadRange, on its thread, as it starts (0 of N months) and after each month.
  using ProgressHandler = std::function<void(int done, int total)>;
  void SetProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }

  // From any thread: ends the range loads running now within a fraction of a second. Their
  // transfers are aborted (no local copy is left half written); the months already added stay,
  // and so do the ones after them that were analysed in time, as long as no month before them
  // is missing, so the store holds the first months of the range in order. A load started after
  // the call is not affected.
  void CancelRangeLoad();
  // How the last LoadRange that loaded months ended: the months of its range, how many of
  // them were added to the store (the first ones), and whether it was cancelled before the end.
  struct RangeLoadOutcome {
    int months = 0;
    int done = 0;
    bool cancelled = false;
  };
  RangeLoadOutcome LastRangeLoad() const;

 private:
  // Adds the months of `jobs` to the store in order until all `total` are in or the jobs are
  // cancelled, reporting progress; how far it came.
  RangeLoadOutcome AddInOrder(CRangeJobs& jobs, int total);
  // The archive page URL of a month, or "" when the month has none.
  std::string ArchiveUrl(int year, int month) const;

  marvik::CTime m_rangeFrom = 0;
  marvik::CTime m_rangeTo = 0;
  CIndexStore* m_pIndexStore;
  CAppSettings* m_pSettings;
  std::vector<CRangeJobs*> m_running;  // the range loads under way, for CancelRangeLoad
  RangeLoadOutcome m_lastLoad;
  mutable std::mutex m_mutex;  // guards the range, m_running and m_lastLoad
  ProgressHandler m_progress;  // set once, before any load
};
