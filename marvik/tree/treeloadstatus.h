#pragma once

#include "marvik/index/archiveloader.h"

#include <string>
#include <vector>

class CIndexStore;
class ITreeRefreshSink;

// The status texts of the tree's loads: "解析中..." as one begins; at its end "Done" or how many
// articles are new, "中止しました" with what a cancelled load did, or the refresh timer's first
// failure; each with the saved copies that stand in for pages that could not be had. Called on
// the refresher's worker only: no lock.
class CTreeLoadStatus final {
 public:
  CTreeLoadStatus(CIndexStore* store, ITreeRefreshSink* sink) : m_pStore(store), m_pSink(sink) {}

  void Analysing();
  // "Done", or "新着 N 件" when the load brought `fresh` articles that the one before had not.
  static std::string DoneText(size_t fresh);
  // After a load: `plain`, unless pages of the tree come from saved local copies because they
  // could not be had; the status bar then says so, with the copies' dates.
  void Loaded(const std::string& plain);
  // "中止しました", and the saved copy standing in for the top page, if there is one.
  void TopCancelled();
  // "中止しました (done / months か月)", and the saved copies standing in, if any.
  void RangeCancelled(const CArchiveLoader::RangeLoadOutcome& outcome);
  // The refresh timer's reload, which shows no message box: without failures as Loaded(DoneText),
  // else "自動更新: " and the first failure message.
  void Timed(const std::vector<std::string>& failures, size_t fresh);

 private:
  // `text`, followed by the saved copies' text when there are any.
  void ShowWithSavedCopies(std::string text);

  CIndexStore* m_pStore;
  ITreeRefreshSink* m_pSink;
};
