/*
 * Handles the page that chooses the start page. The base class loads the controls when the page is
 * first shown, and from then on each click on a mode button saves them and sets the state of the
 * start page edit to match.
 */
#include "marvik/settings/sheet/mainpage.h"

#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"
#include "marvik/res/resourceids.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

CMainPage::CMainPage(QWidget* parent) : CSettingPage(res::kDialogMainPage, parent) {
  m_editHomeURL = ControlAs<QLineEdit>(res::IDC_MAIN_HOME_URL);
  ControlAs<QCheckBox>(res::IDC_MAIN_RESTORE_SESSION)->setAccessibleName(QStringLiteral("起動時に前回のタブを開く"));
  for (const int id : {res::IDC_MAIN_HOME_BROWSER, res::IDC_MAIN_HOME_OWN}) {
    connect(ControlAs<QAbstractButton>(id), &QAbstractButton::clicked, this, &CMainPage::OnHomeModeClicked);
  }
}

void CMainPage::UpdateControls() {
  // This saves the whole page, not just the mode, so text typed so far reaches the members as
  // well.
  UpdateData(true);
  if (m_nHomeMode == 0) {
    m_editHomeURL->setEnabled(false);
  } else if (m_nHomeMode == 1) {
    m_editHomeURL->setEnabled(true);
  }
}

void CMainPage::DoDataExchange(bool save) {
  ExchangeRadio(save, res::RadioGroup(this, res::IDC_MAIN_HOME_BROWSER), m_nHomeMode);
  ExchangeText(save, ControlAs<QLineEdit>(res::IDC_MAIN_ZEL_URL), m_strZelURL);
  ExchangeText(save, m_editHomeURL, m_strHomeURL);
  ExchangeCheck(save, ControlAs<QCheckBox>(res::IDC_MAIN_RESTORE_SESSION), m_bRestoreSession);
}

void CMainPage::OnInitDialog() {
  // The base call has to come first: it loads the controls from the members, and UpdateControls
  // would otherwise overwrite the members with what the unloaded controls show.
  CSettingPage::OnInitDialog();
  UpdateControls();
}

void CMainPage::OnHomeModeClicked() { UpdateControls(); }
