/*
 * Sends a problem's text to the status sink, then to a modal box; a call that arrives while the
 * box is open adds to it.
 */
#include "marvik/shell/frame/problembox.h"

#include "marvik/res/resourceids.h"
#include "marvik/res/stringtable.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>

CProblemBox::CProblemBox(QWidget* owner, StatusSink status) : m_pOwner(owner), m_status(std::move(status)) {}

void CProblemBox::Show(const std::string& problem) {
  const QString text = QString::fromStdString(problem);
  m_status(text);
  if (m_pOpen != nullptr) {
    m_pOpen->setText(m_pOpen->text() + QStringLiteral("\n\n") + text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(res::LoadString(res::IDS_APP_NAME)), text,
                  QMessageBox::Ok, m_pOwner);
  box.setTextFormat(Qt::PlainText);  // paths are not markup
  box.setAccessibleName(QStringLiteral("データファイルの問題"));
  // Set before exec(), whose event loop can enter Show again; the QPointer clears when the local
  // box is destroyed.
  m_pOpen = &box;
  box.exec();
}
