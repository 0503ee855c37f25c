/*
 * Runs a modal dialog with two date-time pickers and a radio group, built from a resource
 * template. The caller fills the range members first; DoModal copies them into the controls, and
 * reads the controls back only on acceptance.
 */
#include "marvik/tree/daterangedlg.h"

#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"
#include "marvik/res/resourceids.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <ctime>

CDateRangeDlg::CDateRangeDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(res::kDialogDateRange));
  const QHash<int, QWidget*> controls = res::BuildDialog(this, *res::FindDialogTemplate(res::kDialogDateRange));
  m_pFrom = qobject_cast<QDateTimeEdit*>(controls.value(res::IDC_RANGE_FROM));
  m_pTo = qobject_cast<QDateTimeEdit*>(controls.value(res::IDC_RANGE_TO));
  m_pAction = res::RadioGroup(this, res::IDC_RANGE_ADD);
}

int CDateRangeDlg::DoModal() {
  OnInitDialog();
  const int result = exec();
  // After a cancel the members keep what OnInitDialog set: action 1, and the current time for both
  // ends if the start was 0.
  if (result == QDialog::Accepted) UpdateData(true);
  return result;
}

// Without a range yet, both dates start as now; the second action is the one to take.
void CDateRangeDlg::OnInitDialog() {
  // Only the start is tested: when it is 0, a given end is replaced too.
  if (m_timeFrom == 0) {
    m_timeFrom = static_cast<marvik::CTime>(std::time(nullptr));
    m_timeTo = static_cast<marvik::CTime>(std::time(nullptr));
  }
  m_nAction = 1;
  UpdateData(false);
}

void CDateRangeDlg::UpdateData(bool saveAndValidate) {
  if (saveAndValidate) {
    m_timeFrom = m_pFrom->dateTime().toSecsSinceEpoch();
    m_timeTo = m_pTo->dateTime().toSecsSinceEpoch();
    m_nAction = res::RadioGroupValue(m_pAction);
  } else {
    m_pFrom->setDateTime(QDateTime::fromSecsSinceEpoch(m_timeFrom));
    m_pTo->setDateTime(QDateTime::fromSecsSinceEpoch(m_timeTo));
    res::SetRadioGroupValue(m_pAction, m_nAction);
  }
}
