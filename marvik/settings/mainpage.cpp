#include "marvik/settings/mainpage.h"

#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

constexpr int kUseBrowserHome = 1001;
constexpr int kUseOwnHome = 1002;
constexpr int kHomeURL = 1003;
constexpr int kZelURL = 1004;

}  // namespace

CMainPage::CMainPage(QWidget* parent) : CSettingPage(res::kDialogMainPage, parent) {
  m_editHomeURL = ControlAs<QLineEdit>(kHomeURL);
  for (const int id : {kUseBrowserHome, kUseOwnHome}) {
    connect(ControlAs<QAbstractButton>(id), &QAbstractButton::clicked, this, &CMainPage::OnHomeModeClicked);
  }
}

void CMainPage::UpdateControls() {
  UpdateData(true);
  if (m_nHomeMode == 0) {
    m_editHomeURL->setEnabled(false);
  } else if (m_nHomeMode == 1) {
    m_editHomeURL->setEnabled(true);
  }
}

void CMainPage::DoDataExchange(bool save) {
  ExchangeRadio(save, res::RadioGroup(this, kUseBrowserHome), m_nHomeMode);
  ExchangeText(save, ControlAs<QLineEdit>(kZelURL), m_strZelURL);
  ExchangeText(save, m_editHomeURL, m_strHomeURL);
}

void CMainPage::OnInitDialog() {
  CSettingPage::OnInitDialog();
  UpdateControls();
}

void CMainPage::OnHomeModeClicked() { UpdateControls(); }
