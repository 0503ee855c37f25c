#pragma once

#include "marvik/platform/localtime.h"

#include <QDialog>

class QDateTimeEdit;
class QButtonGroup;

// Asks for the span of dates whose monthly archives the tree should show. The pickers show
// dates; the values keep the time of day they were given. Nothing is validated.
class CDateRangeDlg final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CDateRangeDlg)

 public:
  explicit CDateRangeDlg(QWidget* parent = nullptr);

  // Runs the dialog; QDialog::Accepted on OK, with the members holding the chosen values.
  int DoModal();

  marvik::CTime m_timeFrom = 0;
  marvik::CTime m_timeTo = 0;
  int m_nAction = -1;  // 0 "追加する", 1 "新しく開く", -1 none checked

 private:
  void OnInitDialog();
  void UpdateData(bool saveAndValidate);

  QDateTimeEdit* m_pFrom = nullptr;
  QDateTimeEdit* m_pTo = nullptr;
  QButtonGroup* m_pAction = nullptr;
};
