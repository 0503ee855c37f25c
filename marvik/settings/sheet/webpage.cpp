#include "marvik/settings/sheet/webpage.h"

#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/resourceids.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Offered in the User-Agent list, in the order they are added (the list sorts them); the
// second one ends in two blanks.
constexpr const char* kKnownAgents[] = {
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows 98)",
    "Mozilla/5.0 (Windows; U; Windows NT 5.1; ja-JP; rv:1.0rc2) Gecko/20020510  ",
    "Marvik/1.0",
};

}  // namespace

CWebPage::CWebPage(QWidget* parent) : CSettingPage(res::kDialogWebPage, parent) {
  m_editReferer = ControlAs<QLineEdit>(res::IDC_WEB_REFERER);
  m_comboUserAgent = ControlAs<QComboBox>(res::IDC_WEB_USER_AGENT);
  connect(ControlAs<QAbstractButton>(res::IDC_WEB_REFERER_STANDARD), &QAbstractButton::clicked, this,
          &CWebPage::OnRefererStandard);
  connect(ControlAs<QAbstractButton>(res::IDC_WEB_REFERER_CUSTOM), &QAbstractButton::clicked, this,
          &CWebPage::OnRefererCustom);
}

void CWebPage::DoDataExchange(bool save) {
  ExchangeText(save, m_editReferer, m_strReferer);
  ExchangeRadio(save, res::RadioGroup(this, res::IDC_WEB_REFERER_STANDARD), m_nRefererMode);
  ExchangeComboText(save, m_comboUserAgent, m_strUserAgent);
}

// The controls are loaded while the list is still empty, so the stored agent goes into the edit
// part whether or not it is one of the list's.
void CWebPage::OnInitDialog() {
  CSettingPage::OnInitDialog();
  if (m_nRefererMode == 0) {
    m_editReferer->setEnabled(false);
  }
  const QString typed = m_comboUserAgent->currentText();
  for (const char* agent : kKnownAgents) {
    res::AddComboString(m_comboUserAgent, res::Tr(agent));
  }
  // A list that was empty selects its first entry, which would replace the stored text; the
  // entries are only offered until the user picks one.
  m_comboUserAgent->setCurrentIndex(-1);
  m_comboUserAgent->setEditText(typed);
}

void CWebPage::OnRefererStandard() { m_editReferer->setEnabled(false); }

void CWebPage::OnRefererCustom() { m_editReferer->setEnabled(true); }
