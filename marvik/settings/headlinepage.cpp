/*
 * Exchanges the headline page's URL text and check box state with two members, in the direction
 * that `save` gives.
 */
#include "marvik/settings/headlinepage.h"

#include "marvik/res/dialogtemplates.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

constexpr int kURL = 1010;
constexpr int kAutoCheck = 1011;

}  // namespace

CHeadlinePage::CHeadlinePage(QWidget* parent) : CSettingPage(res::kDialogHeadlinePage, parent) {}

void CHeadlinePage::DoDataExchange(bool save) {
  ExchangeText(save, ControlAs<QLineEdit>(kURL), m_strURL);
  ExchangeCheck(save, ControlAs<QCheckBox>(kAutoCheck), m_bAutoCheck);
}
