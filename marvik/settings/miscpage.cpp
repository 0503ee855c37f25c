/*
 * Builds a page from its dialog template and exchanges no values.
 */
#include "marvik/settings/miscpage.h"

#include "marvik/res/dialogtemplates.h"

CMiscPage::CMiscPage(QWidget* parent) : CSettingPage(res::kDialogMiscPage, parent) {}

void CMiscPage::DoDataExchange(bool) {}
