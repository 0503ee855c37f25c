#pragma once

#include "marvik/settings/sheet/settingpage.h"

#include <string>

// Settings page "ヘッドライン": where the notices file is and whether it is checked at start-up.
class CHeadlinePage final : public CSettingPage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CHeadlinePage)

 public:
  explicit CHeadlinePage(QWidget* parent = nullptr);

  std::string m_strURL;       // edit 1010
  bool m_bAutoCheck = false;  // check box 1011

 protected:
  void DoDataExchange(bool save) override;
};
