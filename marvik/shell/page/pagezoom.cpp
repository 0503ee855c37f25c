#include "marvik/shell/page/pagezoom.h"

#include "marvik/state/statedatabase.h"

#include <QChildEvent>
#include <QWebEngineView>
#include <QWheelEvent>
#include <cmath>

namespace {

// Levels closer than this are the same level (factors are stored as doubles).
constexpr double kSameLevel = 0.001;

}  // namespace

const std::vector<double>& CPageZoom::Steps() {
  static const std::vector<double> steps = {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                            1.25, 1.5,  1.75, 2.0, 2.5,  3.0, 4.0, 5.0};
  return steps;
}

double CPageZoom::StepUp(double factor) {
  for (double step : Steps()) {
    if (step > factor + kSameLevel) return step;
  }
  return Steps().back();
}

double CPageZoom::StepDown(double factor) {
  for (auto it = Steps().rbegin(); it != Steps().rend(); ++it) {
    if (*it < factor - kSameLevel) return *it;
  }
  return Steps().front();
}

CPageZoom::CPageZoom(QWebEngineView* view, CStateDatabase* state, std::function<void()> changed)
    : QObject(view), m_pView(view), m_pState(state), m_changed(std::move(changed)) {
  // The engine's render widget (the view's focus proxy) gets the wheel; it is made, and made
  // again, as a child of the view, so every child the view gets is watched.
  view->installEventFilter(this);
  for (QObject* child : view->children()) {
    if (child->isWidgetType()) child->installEventFilter(this);
  }
  connect(view, &QWebEngineView::urlChanged, this, &CPageZoom::HandleUrlChanged);
}

void CPageZoom::ZoomIn() { SetFactor(StepUp(m_pView->zoomFactor())); }

void CPageZoom::ZoomOut() { SetFactor(StepDown(m_pView->zoomFactor())); }

void CPageZoom::Reset() { SetFactor(1.0); }

int CPageZoom::Percent() const { return static_cast<int>(std::lround(m_pView->zoomFactor() * 100)); }

void CPageZoom::SetFactor(double factor) {
  m_pView->setZoomFactor(factor);
  if (m_pState != nullptr && !m_strHost.isEmpty()) m_pState->SetZoom(m_strHost.toStdString(), factor);
  if (m_changed) m_changed();
}

// A page of another host takes that host's level; pages of one host share it.
void CPageZoom::HandleUrlChanged(const QUrl& url) {
  const QString host = url.host();
  if (host == m_strHost) return;
  m_strHost = host;
  const double factor = m_pState != nullptr && !host.isEmpty() ? m_pState->Zoom(host.toStdString()) : 1.0;
  if (std::abs(m_pView->zoomFactor() - factor) < kSameLevel) return;
  m_pView->setZoomFactor(factor);
  if (m_changed) m_changed();
}

// Ctrl+wheel steps the level, one step per notch, and the page does not scroll with it.
bool CPageZoom::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pView && event->type() == QEvent::ChildAdded) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) child->installEventFilter(this);
  } else if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
      const int delta = wheel->angleDelta().y();
      if (delta > 0) ZoomIn();
      if (delta < 0) ZoomOut();
      wheel->accept();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
