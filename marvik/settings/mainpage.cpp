/*
 * Runs a settings page with a home mode choice, two URL texts and a restore check box. A click on
 * either mode button leads to UpdateControls, which first saves the controls and then enables or
 * disables the home URL edit by the mode.
 */
#include "marvik/settings/mainpage.h"

#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

namespace {

constexpr int kUseBrowserHome = 1001;
constexpr int kUseOwnHome = 1002;
constexpr int kHomeURL = 1003;
constexpr int kZelURL = 1004;
constexpr int kRestoreSession = 1040;

}  // namespace

CMainPage::CMainPage(QWidget* parent) : CSettingPage(res::kDialogMainPage, parent) {
  // DoDataExchange and UpdateControls use this pointer unchecked, so it is set before either can
  // run.
  m_editHomeURL = ControlAs<QLineEdit>(kHomeURL);
  ControlAs<QCheckBox>(kRestoreSession)->setAccessibleName(QStringLiteral("起動時に前回のタブを開く"));
  for (const int id : {kUseBrowserHome, kUseOwnHome}) {
    connect(ControlAs<QAbstractButton>(id), &QAbstractButton::clicked, this, &CMainPage::OnHomeModeClicked);
  }
}

void CMainPage::UpdateControls() {
  // The mode must be read from the radio buttons first; otherwise the tests below would see the
  // choice from before the click.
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
  ExchangeCheck(save, ControlAs<QCheckBox>(kRestoreSession), m_bRestoreSession);
}

void CMainPage::OnInitDialog() {
  CSettingPage::OnInitDialog();
  UpdateControls();
}

void CMainPage::OnHomeModeClicked() { UpdateControls(); }
