#pragma once

#include "marvik/settings/settingpage.h"

// Settings page "その他": a placeholder that edits nothing.
class CMiscPage final : public CSettingPage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CMiscPage)

 public:
  explicit CMiscPage(QWidget* parent = nullptr);

 protected:
  void DoDataExchange(bool save) override;
};
