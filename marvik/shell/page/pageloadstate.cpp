#include "marvik/shell/page/pageloadstate.h"

#include <QWebEngineView>
#include <utility>

CPageLoadState::CPageLoadState(QWebEngineView* view, std::function<void()> changed)
    : QObject(view), m_changed(std::move(changed)) {
  connect(view, &QWebEngineView::loadStarted, this, [this] { Set(true, 0); });
  connect(view, &QWebEngineView::loadProgress, this, [this](int progress) { Set(m_bLoading, progress); });
  connect(view, &QWebEngineView::loadFinished, this, [this] { Set(false, 100); });
}

void CPageLoadState::Set(bool loading, int progress) {
  m_bLoading = loading;
  m_nProgress = progress;
  m_changed();
}
