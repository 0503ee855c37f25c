/*
 * Composes the text for each stage or outcome of a load and hands it to the sink, asking the store
 * afresh about saved copies whenever a load ends. After a successful load the saved copies' text
 * replaces the plain one; after a cancelled or failed one it is appended.
 */
#include "marvik/tree/treeloadstatus.h"

#include "marvik/index/indexstore.h"
#include "marvik/index/savedcopy.h"
#include "marvik/tree/treerefreshsink.h"

namespace {

constexpr const char* kAnalysing = "解析中...";
constexpr const char* kTimedFailure = "自動更新: ";
constexpr const char* kCancelled = "中止しました";
constexpr const char* kDone = "Done";

}  // namespace

void CTreeLoadStatus::Analysing() { m_pSink->ShowStatusText(kAnalysing); }

std::string CTreeLoadStatus::DoneText(size_t fresh) {
  return fresh == 0 ? kDone : "新着 " + std::to_string(fresh) + " 件";
}

void CTreeLoadStatus::Loaded(const std::string& plain) {
  const std::string saved = SavedCopyStatusText(m_pStore->SavedCopies());
  m_pSink->ShowStatusText(saved.empty() ? plain.c_str() : saved.c_str());
}

void CTreeLoadStatus::TopCancelled() { ShowWithSavedCopies(kCancelled); }

void CTreeLoadStatus::RangeCancelled(const CArchiveLoader::RangeLoadOutcome& outcome) {
  // With 2 of 12 months done this reads "中止しました (2 / 12 か月)".
  ShowWithSavedCopies(std::string(kCancelled) + " (" + std::to_string(outcome.done) + " / " +
                      std::to_string(outcome.months) + " か月)");
}

void CTreeLoadStatus::Timed(const std::vector<std::string>& failures, size_t fresh) {
  if (failures.empty()) {
    Loaded(DoneText(fresh));
    return;
  }
  // Only the first failure is shown, and `fresh` is left out; the early return above guarantees
  // that front() exists.
  ShowWithSavedCopies(kTimedFailure + failures.front());
}

void CTreeLoadStatus::ShowWithSavedCopies(std::string text) {
  const std::string saved = SavedCopyStatusText(m_pStore->SavedCopies());
  if (!saved.empty()) text += " " + saved;
  m_pSink->ShowStatusText(text.c_str());
}
