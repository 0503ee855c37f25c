/*
 * Ties the headline page's URL edit and check box to their members through CSettingPage's helpers,
 * which load or save them depending on `save`.
 */
#include "marvik/settings/sheet/headlinepage.h"

#include "marvik/res/dialogtemplates.h"
#include "marvik/res/resourceids.h"

#include <QCheckBox>
#include <QLineEdit>

CHeadlinePage::CHeadlinePage(QWidget* parent) : CSettingPage(res::kDialogHeadlinePage, parent) {}

void CHeadlinePage::DoDataExchange(bool save) {
  ExchangeText(save, ControlAs<QLineEdit>(res::IDC_HEADLINE_URL), m_strURL);
  ExchangeCheck(save, ControlAs<QCheckBox>(res::IDC_HEADLINE_AUTO_CHECK), m_bAutoCheck);
}
