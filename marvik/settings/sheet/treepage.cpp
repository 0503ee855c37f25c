/*
 * Moves the tree page's settings between the template's controls and the public members; the one
 * `save` flag sets the direction for all four, so loading and saving cannot drift apart in order
 * or coverage.
 */
#include "marvik/settings/sheet/treepage.h"

#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"
#include "marvik/res/resourceids.h"

#include <QCheckBox>
#include <QLineEdit>

CTreePage::CTreePage(QWidget* parent) : CSettingPage(res::kDialogTreePage, parent) {}

void CTreePage::DoDataExchange(bool save) {
  ExchangeRadio(save, res::RadioGroup(this, res::IDC_TREEPAGE_BY_DATE), m_nTreeView);
  ExchangeRadio(save, res::RadioGroup(this, res::IDC_TREEPAGE_OPEN_ON_SELECT), m_nOpenMode);
  ExchangeText(save, ControlAs<QLineEdit>(res::IDC_TREEPAGE_DATE_FORMAT), m_strDateFormat);
  ExchangeCheck(save, ControlAs<QCheckBox>(res::IDC_TREEPAGE_NEWEST_FIRST), m_bNewestFirst);
}
