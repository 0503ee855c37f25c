#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class CStateDatabase;
class QWebEngineView;

// The zoom of one tab: steps up and down through the usual browser levels (Ctrl++ / Ctrl+- /
// Ctrl+0 and Ctrl+wheel over the page), keeps the level per host in the state database and puts
// the host's level back whenever the tab reaches another host.
class CPageZoom final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CPageZoom)

 public:
  // The levels from 25 % to 500 %, as factors, ascending.
  static const std::vector<double>& Steps();
  // The next level above / below `factor` (the last / first when there is none).
  static double StepUp(double factor);
  static double StepDown(double factor);

  // Follows `view` (the parent); `state` may be null (nothing kept); `changed` runs after every
  // change of the level.
  CPageZoom(QWebEngineView* view, CStateDatabase* state, std::function<void()> changed);

  void ZoomIn();
  void ZoomOut();
  void Reset();
  // The level as a rounded percentage.
  int Percent() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetFactor(double factor);
  void HandleUrlChanged(const QUrl& url);

  QWebEngineView* m_pView;
  CStateDatabase* m_pState;
  std::function<void()> m_changed;
  QString m_strHost;
};
