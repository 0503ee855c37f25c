#pragma once

#include "marvik/tree/treebarhost.h"
#include "tools/index-site/sitegenerator.h"

#include <atomic>
#include <functional>
#include <string_view>

class CIndexTreeBar;
class QObject;

namespace marvik::bench {

// The tree bar's host in a benchmark: no status bar, no tabs; it notes when a load has ended
// (the bar says "Done").
class CQuietHost final : public ITreeBarHost {
 public:
  int ShowStatusText(const char* text) override {
    if (std::string_view(text) == "Done") m_bLoadEnded = true;
    return 1;
  }
  bool LoadEnded() const { return m_bLoadEnded; }
  void NewTab() override {}
  ITabNavigator* ActiveNavigator() override { return nullptr; }

 private:
  std::atomic<bool> m_bLoadEnded{false};
};

// Serves events on the UI thread, with a timer firing every 2 ms, until `done` holds (checked at
// each firing) and 200 ms more have passed: after a load or a rebuild ends, the view lays out and
// paints the new tree from events of its own, and that time counts as well. The longest interval
// between two consecutive firings in ms: the longest the event loop went without serving events.
// -1 when `done` did not hold within `deadlineMs`.
double LongestGapUntil(const std::function<bool()>& done, int deadlineMs);

// Answers the next date range dialog with the first day of `from`'s month and the last day of
// `to`'s month, then OK. It polls, since the dialog opens only once the caller runs it.
void AnswerDateRange(QObject* context, marvik::site::SiteMonth from, marvik::site::SiteMonth to);

// The rebuild a view command makes on a shown bar, from the command until the new tree is shown:
// built on the worker, taken by the UI thread. Returns after `deadlineMs` at most.
void ChangeViewAndWait(CIndexTreeBar& bar, int mode, int deadlineMs);

}  // namespace marvik::bench
