#pragma once

#include <QPointer>
#include <functional>
#include <string>

class QMessageBox;
class QString;
class QWidget;

// Tells the user of a data file that cannot be used or written (state.db, data.ini): the text in
// the status bar, for whoever misses the box, and in a message box. A read-only or full data
// folder fails both files at once, so a problem told while the box is still open is added to
// that box rather than opening a second one after it.
class CProblemBox final {
 public:
  using StatusSink = std::function<void(const QString& text)>;
  CProblemBox(QWidget* owner, StatusSink status);

  // On the UI thread. Returns once the user has dismissed the box, or at once when the text went
  // into the box already open.
  void Show(const std::string& problem);

 private:
  QWidget* m_pOwner;
  StatusSink m_status;
  QPointer<QMessageBox> m_pOpen;  // the box on screen, null while none is
};
