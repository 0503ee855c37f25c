#include "marvik/tree/refreshtimer.h"

#include "marvik/settings/appsettings.h"

#include <QByteArray>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The length of one "minute" of the setting in milliseconds.
qint64 MinuteMs() {
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("MARVIK_REFRESH_SECONDS", &ok);
  return ok && seconds > 0 ? seconds * qint64{1000} : qint64{60'000};
}

}  // namespace

CRefreshTimer::CRefreshTimer(const CAppSettings* settings, std::function<bool()> busy,
                             std::function<void()> reload, QObject* parent)
    : QObject(parent), m_pSettings(settings), m_busy(std::move(busy)), m_reload(std::move(reload)) {
  m_timer.setTimerType(Qt::VeryCoarseTimer);  // whole seconds are close enough for minutes
  connect(&m_timer, &QTimer::timeout, this, &CRefreshTimer::Tick);
}

void CRefreshTimer::Apply() {
  const int minutes = m_pSettings->GetRefreshMinutes();
  if (minutes <= 0) {
    m_timer.stop();
    return;
  }
  // At most a day of minutes: the product stays well inside an int of milliseconds unless the
  // test unit is huge, which is then cut to the longest interval a timer holds.
  const qint64 interval = minutes * MinuteMs();
  m_timer.start(static_cast<int>(std::min<qint64>(interval, std::numeric_limits<int>::max())));
}

void CRefreshTimer::Tick() {
  if (!m_busy()) m_reload();
}
