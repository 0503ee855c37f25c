/*
 * Measures and drives the UI from its own thread, with timers and local event loops so that events
 * are still served meanwhile. Late timer firings reveal stalls, and a polling timer answers a
 * modal dialog. AnswerDateRange returns at once, so it is called before the dialog opens.
 */
#include "bench/uibenchsupport.h"

#include "marvik/res/resourceids.h"
#include "marvik/tree/daterangedlg.h"
#include "marvik/tree/indextreebar.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace marvik::bench {

namespace {
constexpr int kTickMs = 2;
constexpr int kSettleMs = 200;
}  // namespace

double LongestGapUntil(const std::function<bool()>& done, int deadlineMs) {
  QEventLoop loop;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  qint64 doneAt = -1;
  bool timedOut = false;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    const qint64 now = clock.nsecsElapsed();
    // The first interval runs from the clock's start: firings at 2, 4 and 54 ms give 50.
    longest = std::max(longest, now - last);
    last = now;
    if (doneAt < 0 && done()) doneAt = now;
    // The deadline bounds only the wait for `done`, not the settling time; a late firing that
    // finds `done` true still succeeds.
    timedOut = doneAt < 0 && now > deadlineMs * 1000000LL;
    if (timedOut || (doneAt >= 0 && now - doneAt >= kSettleMs * 1000000LL)) loop.quit();
  });
  clock.start();
  tick.start(kTickMs);
  loop.exec();
  return timedOut ? -1 : static_cast<double>(longest) / 1e6;
}

void AnswerDateRange(QObject* context, marvik::site::SiteMonth from, marvik::site::SiteMonth to) {
  auto* poll = new QTimer(context);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, from, to] {
    auto* dialog = qobject_cast<CDateRangeDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    const QDate last(to.year, to.month, 1);
    dialog->findChild<QDateTimeEdit*>(QString::number(res::IDC_RANGE_FROM))->setDate(QDate(from.year, from.month, 1));
    // For February 2024, the 1st plus 29 - 1 days is the 29th.
    dialog->findChild<QDateTimeEdit*>(QString::number(res::IDC_RANGE_TO))->setDate(last.addDays(last.daysInMonth() - 1));
    dialog->findChild<QPushButton*>(QString::number(res::IDOK))->click();
    // Deferred, because the timer is still emitting the signal that runs this lambda.
    poll->deleteLater();
  });
  poll->start(20);
}

void ChangeViewAndWait(CIndexTreeBar& bar, int mode, int deadlineMs) {
  QEventLoop loop;
  const QMetaObject::Connection shown = QObject::connect(&bar, &CIndexTreeBar::treeRebuilt, &loop, &QEventLoop::quit);
  // With the loop as context, a shot still pending on return is dropped.
  QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);  // never hangs the run
  bar.ChangeView(mode);
  loop.exec();
  QObject::disconnect(shown);
}

}  // namespace marvik::bench
