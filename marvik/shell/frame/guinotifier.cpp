/*
 * Shows message boxes and status texts by handing the work to RunOnUiThread.
 */
#include "marvik/shell/frame/guinotifier.h"

#include "marvik/res/resourceids.h"
#include "marvik/res/stringtable.h"
#include "marvik/res/uithread.h"

#include <QMessageBox>
#include <QWidget>

CGuiNotifier::CGuiNotifier(QWidget* owner, StatusSink status) : m_pOwner(owner), m_status(std::move(status)) {}

void CGuiNotifier::ShowMessage(const std::string& text) {
  // The lambda holds `text` by reference, so it must have run before the caller's string goes; the
  // same holds for ShowStatusText.
  res::RunOnUiThread([this, &text] {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(res::LoadString(res::IDS_APP_NAME)),
                    QString::fromStdString(text), QMessageBox::Ok, m_pOwner);
    box.exec();
  });
}

void CGuiNotifier::ShowStatusText(const std::string& text) {
  res::RunOnUiThread([this, &text] { m_status(text); });
}
