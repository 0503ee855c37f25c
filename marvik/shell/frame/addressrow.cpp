/*
 * Builds the label and the editable combo box in a toolbar, and reports two user acts by separate
 * signals: Enter in the edit field, and an entry picked from the history. Addresses set by code go
 * through the history object.
 */
#include "marvik/shell/frame/addressrow.h"

#include "marvik/res/resourceids.h"
#include "marvik/shell/session/addresshistory.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

CAddressRow::CAddressRow(QToolBar* row, CStateDatabase* state) : QObject(row) {
  row->addWidget(new QLabel(QStringLiteral("URL:"), row));
  m_pCombo = new QComboBox(row);
  m_pCombo->setObjectName(QString::number(res::IDC_ADDRESS));
  m_pCombo->setEditable(true);
  m_pCombo->setInsertPolicy(QComboBox::NoInsert);  // the history adds, each address once
  m_pCombo->setAccessibleName(QStringLiteral("アドレス"));
  // The edit field takes the address before the signal goes out, so a slot that calls Text() reads
  // the chosen one.
  m_pHistory = new CAddressHistory(m_pCombo, state, [this](const QString& url) {
    m_pCombo->setEditText(url);
    Q_EMIT addressChosen();
  });
  m_pCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_pCombo->setMinimumWidth(200);
  row->addWidget(m_pCombo);
  // Needs setEditable(true) above: lineEdit() is null on a combo box that is not editable.
  connect(m_pCombo->lineEdit(), &QLineEdit::returnPressed, this, &CAddressRow::enterPressed);
}

QString CAddressRow::Text() const { return m_pCombo->lineEdit()->text(); }

int CAddressRow::SetAddressText(const QString& url) { return m_pHistory->Add(url); }

void CAddressRow::Focus() {
  m_pCombo->setFocus(Qt::ShortcutFocusReason);
  m_pCombo->lineEdit()->selectAll();
}
