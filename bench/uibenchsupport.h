#pragma once

#include "tools/index-site/sitegenerator.h"

#include <functional>

class QObject;

namespace marvik::bench {

// Serves events on the UI thread, with a timer firing every 2 ms, until `done` holds (checked at
// each firing) and 200 ms more have passed: after a load or a rebuild ends, the view lays out and
// paints the new tree from events of its own, and that time counts as well. The longest interval
// between two consecutive firings in ms: the longest the event loop went without serving events.
// -1 when `done` did not hold within `deadlineMs`.
double LongestGapUntil(const std::function<bool()>& done, int deadlineMs);

// Answers the next date range dialog with the first day of `from`'s month and the last day of
// `to`'s month, then OK. It polls, since the dialog opens only once the caller runs it.
void AnswerDateRange(QObject* context, marvik::site::SiteMonth from, marvik::site::SiteMonth to);

}  // namespace marvik::bench
