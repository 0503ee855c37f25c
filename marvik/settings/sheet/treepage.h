#pragma once

#include "marvik/settings/sheet/settingpage.h"

#include <string>

// Settings page "ツリー": the tree's initial view, how an article is opened from it, and the
// format of its date labels, and whether it orders the articles newest first.
class CTreePage final : public CSettingPage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CTreePage)

 public:
  explicit CTreePage(QWidget* parent = nullptr);

  int m_nTreeView = -1;         // radio group 1005, 1006, 1007: by date, source, date and source
  int m_nOpenMode = -1;         // radio group 1008, 1009: on selection, on double click
  std::string m_strDateFormat;  // edit 1017
  bool m_bNewestFirst = false;  // check box 1041: date groups and articles newest first

 protected:
  void DoDataExchange(bool save) override;
};
