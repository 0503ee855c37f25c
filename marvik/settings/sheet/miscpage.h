#pragma once

#include "marvik/settings/sheet/settingpage.h"

// Settings page "その他": the tree's refresh on a timer, every so many minutes (0: never), and
// whether a timed reload keeps the chosen date range or goes back to the top page.
class CMiscPage final : public CSettingPage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CMiscPage)

 public:
  explicit CMiscPage(QWidget* parent = nullptr);

  int m_nRefreshMinutes = 0;         // edit 1029, digits only
  bool m_bRefreshKeepsRange = false;  // check box 1030

 protected:
  void DoDataExchange(bool save) override;
};
