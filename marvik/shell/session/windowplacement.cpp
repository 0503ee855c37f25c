#include "marvik/shell/session/windowplacement.h"

#include "marvik/settings/appsettings.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <string>

namespace window_placement {
namespace {

constexpr char kSection[] = "Window";
constexpr char kLeft[] = "Left";
constexpr char kTop[] = "Top";
constexpr char kMaximized[] = "Maximized";

std::optional<int> ReadInt(const CAppSettings& settings, const char* key) {
  bool ok = false;
  const int value = QString::fromStdString(settings.ReadString(kSection, key)).toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// The screen the stored place lies on, else the one the window would open on.
QScreen* ScreenFor(const QWidget& window, const std::optional<QPoint>& place) {
  if (place) {
    if (QScreen* screen = QGuiApplication::screenAt(*place)) return screen;
  }
  return window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
}

// `frame` moved, and shrunk where it must be, so that all of it lies inside `area`.
QRect FitInto(QRect frame, const QRect& area) {
  frame.setSize(frame.size().boundedTo(area.size()));
  if (frame.right() > area.right()) frame.moveRight(area.right());
  if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
  if (frame.left() < area.left()) frame.moveLeft(area.left());
  if (frame.top() < area.top()) frame.moveTop(area.top());
  return frame;
}

}  // namespace

void Restore(QWidget& window, const CAppSettings& settings, QSize defaultSize) {
  const CSize stored = settings.GetBrowseSize();
  const QSize size = stored.cx > 0 && stored.cy > 0 ? QSize(stored.cx, stored.cy) : defaultSize;
  const std::optional<int> left = ReadInt(settings, kLeft);
  const std::optional<int> top = ReadInt(settings, kTop);
  const std::optional<QPoint> place = left && top ? std::optional<QPoint>(QPoint(*left, *top)) : std::nullopt;
  QScreen* screen = ScreenFor(window, place);
  if (screen == nullptr) {
    window.resize(size);
    return;
  }
  // The platform window is made now so that the frame it will get counts against the area.
  window.winId();
  const QMargins frame = window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
  const QRect area = screen->availableGeometry();
  QRect outer(QPoint(), size.grownBy(frame));
  outer.moveTopLeft(place ? *place : area.center() - outer.center());
  outer = FitInto(outer, area);
  window.resize(outer.size().shrunkBy(frame));
  window.move(outer.topLeft());
  if (ReadInt(settings, kMaximized).value_or(0) == 1) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void Store(const QWidget& window, CAppSettings& settings) {
  const bool maximized = window.isMaximized();
  // A window closed in full screen keeps the size it goes back to, as a maximised one does.
  const bool normalKept = maximized || window.isFullScreen();
  const QRect normal = normalKept ? window.normalGeometry() : window.geometry();
  if (normal.isEmpty()) return;
  settings.SetBrowseSize({0, 0, normal.width(), normal.height()});
  // The place is the frame's top-left corner, as move() takes it.
  const QPoint frameOffset = window.geometry().topLeft() - window.frameGeometry().topLeft();
  const QPoint place = normalKept ? normal.topLeft() - frameOffset : window.pos();
  settings.WriteString(kSection, kLeft, std::to_string(place.x()));
  settings.WriteString(kSection, kTop, std::to_string(place.y()));
  settings.WriteString(kSection, kMaximized, maximized ? "1" : "0");
}

}  // namespace window_placement
