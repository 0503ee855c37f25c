#pragma once

#include <QObject>
#include <functional>

class QWebEngineView;

// Whether a view's page load runs and how far it has come, followed from the view's load
// signals; every change is reported, so that the window can show it.
class CPageLoadState final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CPageLoadState)

 public:
  // Follows `view` (the parent); `changed` runs after each change.
  CPageLoadState(QWebEngineView* view, std::function<void()> changed);

  bool IsLoading() const { return m_bLoading; }
  // In percent; 100 once a load has ended.
  int Progress() const { return m_nProgress; }

 private:
  void Set(bool loading, int progress);

  std::function<void()> m_changed;
  bool m_bLoading = false;
  int m_nProgress = 0;
};
