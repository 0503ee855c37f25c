#pragma once

#include <QList>
#include <QPointer>
#include <Qt>

class QMainWindow;
class QWidget;

// Full screen for the main window: F11 toggles the window's own full screen with its bars; a
// page's request (a video's full-screen button) puts the window in full screen with only the
// page showing, and its end brings the bars and the earlier window state back.
class CFullScreen final {
 public:
  explicit CFullScreen(QMainWindow* window) : m_pWindow(window) {}

  void ToggleWindow();
  bool IsWindowFullScreen() const { return m_bWindow; }
  void SetPage(bool on);
  bool IsPageFullScreen() const { return m_bPage; }

 private:
  void Apply();

  QMainWindow* m_pWindow;
  bool m_bWindow = false;
  bool m_bPage = false;
  Qt::WindowStates m_before;  // the window's state before it went full screen
  QList<QPointer<QWidget>> m_hidden;  // the bars hidden for a page's full screen
};
