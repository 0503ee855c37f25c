#pragma once

#include "marvik/settings/sheet/settingpage.h"

#include <string>

class QComboBox;
class QLineEdit;

// Settings page "Web": whether a Referer header is sent and its text, and the User-Agent text,
// typed or chosen from a few known agents.
class CWebPage final : public CSettingPage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CWebPage)

 public:
  explicit CWebPage(QWidget* parent = nullptr);

  std::string m_strReferer;    // edit 1019
  int m_nRefererMode = -1;     // radio group 1018, 1006: 0 no Referer, 1 send m_strReferer
  std::string m_strUserAgent;  // the edit part of combo box 1021

 protected:
  void DoDataExchange(bool save) override;
  void OnInitDialog() override;

 private:
  void OnRefererStandard();
  void OnRefererCustom();

  QLineEdit* m_editReferer = nullptr;     // control 1019
  QComboBox* m_comboUserAgent = nullptr;  // control 1021
};
