/*
 * Edits the refresh interval and its keep-range flag. The number is converted here because the
 * base class has exchange helpers for text, radio groups and check boxes but none for integers.
 */
#include "marvik/settings/sheet/miscpage.h"

#include "marvik/res/dialogtemplates.h"
#include "marvik/res/resourceids.h"
#include "marvik/settings/appsettings.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QLineEdit>

CMiscPage::CMiscPage(QWidget* parent) : CSettingPage(res::kDialogMiscPage, parent) {
  if (auto* minutes = ControlAs<QLineEdit>(res::IDC_MISC_REFRESH_MINUTES)) {
    // The edit is the validator's parent and so deletes it.
    minutes->setValidator(new QIntValidator(0, CAppSettings::kMaxRefreshMinutes, minutes));
    minutes->setAccessibleName(QStringLiteral("再読み込みの間隔 (分、0 でしない)"));
  }
  if (auto* keeps = ControlAs<QCheckBox>(res::IDC_MISC_REFRESH_KEEPS_RANGE)) {
    keeps->setAccessibleName(keeps->text());
  }
}

void CMiscPage::DoDataExchange(bool save) {
  if (auto* minutes = ControlAs<QLineEdit>(res::IDC_MISC_REFRESH_MINUTES)) {
    if (save) {
      // toInt also gives 0 for text that is not a number, so a failed conversion turns the timed
      // refresh off.
      m_nRefreshMinutes = minutes->text().toInt();  // an empty box is 0: never
    } else {
      minutes->setText(QString::number(m_nRefreshMinutes));
    }
  }
  ExchangeCheck(save, ControlAs<QCheckBox>(res::IDC_MISC_REFRESH_KEEPS_RANGE), m_bRefreshKeepsRange);
}
