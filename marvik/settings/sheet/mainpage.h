#pragma once

#include "marvik/settings/sheet/settingpage.h"

#include <string>

class QCheckBox;
class QLineEdit;

// Settings page "一般": how the start page is chosen, the start page, the index site's URL and
// whether the last run's tabs come back at start.
class CMainPage final : public CSettingPage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CMainPage)

 public:
  explicit CMainPage(QWidget* parent = nullptr);

  // Saves the controls, then enables the start page edit for mode 1 ("設定する") and disables
  // it for mode 0 ("IEの設定を使う"); with neither chosen it stays as it is.
  void UpdateControls();

  int m_nHomeMode = -1;       // radio group 1001, 1002; -1 none checked
  std::string m_strZelURL;    // edit 1004
  std::string m_strHomeURL;   // edit 1003
  bool m_bRestoreSession = false;  // check box 1040: the last run's tabs come back at start

 protected:
  void DoDataExchange(bool save) override;
  void OnInitDialog() override;

 private:
  void OnHomeModeClicked();

  QLineEdit* m_editHomeURL = nullptr;  // control 1003
};
