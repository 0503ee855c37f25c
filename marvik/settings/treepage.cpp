/*
 * Copies two radio choices and a date format between the tree page's controls and its members, in
 * the direction `save` gives.
 */
#include "marvik/settings/treepage.h"

#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"

#include <QLineEdit>

namespace {

// RadioGroup is given just the first id of a group.
constexpr int kFirstTreeView = 1005;
constexpr int kFirstOpenMode = 1008;
constexpr int kDateFormat = 1017;

}  // namespace

CTreePage::CTreePage(QWidget* parent) : CSettingPage(res::kDialogTreePage, parent) {}

void CTreePage::DoDataExchange(bool save) {
  ExchangeRadio(save, res::RadioGroup(this, kFirstTreeView), m_nTreeView);
  ExchangeRadio(save, res::RadioGroup(this, kFirstOpenMode), m_nOpenMode);
  ExchangeText(save, ControlAs<QLineEdit>(kDateFormat), m_strDateFormat);
}
