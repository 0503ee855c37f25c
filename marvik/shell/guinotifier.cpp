/*
 * Shows message boxes and status text for callers on any thread by running the work on the owner's
 * thread.
 */
#include "marvik/shell/guinotifier.h"

#include "marvik/res/resourceids.h"
#include "marvik/res/stringtable.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

CGuiNotifier::CGuiNotifier(QWidget* owner, StatusSink status) : m_pOwner(owner), m_status(std::move(status)) {}

// Returns only after `work` has run, which lets callers capture their arguments by reference. On
// the owner's own thread it calls directly, since a blocking queued call there would deadlock.
void CGuiNotifier::RunOnUiThread(QWidget* owner, const std::function<void()>& work) {
  if (QThread::currentThread() == owner->thread()) {
    work();
  } else {
    QMetaObject::invokeMethod(owner, work, Qt::BlockingQueuedConnection);
  }
}

void CGuiNotifier::ShowMessage(const std::string& text) {
  RunOnUiThread(m_pOwner, [this, &text] {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(res::LoadString(res::IDS_APP_NAME)),
                    QString::fromStdString(text), QMessageBox::Ok, m_pOwner);
    box.exec();
  });
}

void CGuiNotifier::ShowStatusText(const std::string& text) {
  RunOnUiThread(m_pOwner, [this, &text] { m_status(text); });
}
