#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class CAppSettings;

// Reloads the tree every so many minutes ([Reading] RefreshMinutes; 0: never). A tick that
// comes while a load runs or waits is let pass, so that timed loads never pile up behind a slow
// one; the next tick tries again. For tests, MARVIK_REFRESH_SECONDS (a positive number) makes
// a "minute" of the setting last that many seconds.
class CRefreshTimer final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CRefreshTimer)

 public:
  // `busy` tells whether a load runs or waits; `reload` posts the timed reload.
  CRefreshTimer(const CAppSettings* settings, std::function<bool()> busy, std::function<void()> reload,
                QObject* parent);

  // Reads the interval again and starts counting it from now (or stops, for 0).
  void Apply();
  // Stops for good (the window closes).
  void Stop() { m_timer.stop(); }
  bool IsActive() const { return m_timer.isActive(); }
  int IntervalMs() const { return m_timer.interval(); }

 private:
  void Tick();

  const CAppSettings* m_pSettings;
  std::function<bool()> m_busy;
  std::function<void()> m_reload;
  QTimer m_timer;
};
