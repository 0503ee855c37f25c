#pragma once

#include <QDialog>

class CAppSettings;
class CHeadlinePage;
class CMainPage;
class CMiscPage;
class CSettingPage;
class CTreePage;
class CWebPage;
class QTabWidget;

// The settings dialog: a modal sheet of five tabbed pages with OK and Cancel. The caller fills
// the pages' members before it runs and, after OK only, writes them back into the store; the
// sheet itself never touches the store. The pages have fixed indexes, which callers rely on:
// 0 "一般", 1 "ツリー", 2 "Web", 3 "ヘッドライン", 4 "その他".
class CSettingSheet : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CSettingSheet)

 public:
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;

  // Builds the five pages, adds them (AddPages) and selects `selectPage` to be shown first.
  explicit CSettingSheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);
  ~CSettingSheet() override;

  // Runs the sheet modally: kIdOk when closed with OK (every page that was shown has saved its
  // controls into its members by then), kIdCancel for Cancel, Escape or the close box.
  int DoModal();

  int GetPageCount() const;
  // The page at `index`, or nullptr outside 0 .. GetPageCount() - 1.
  QWidget* GetPage(int index) const;

  CMainPage* GetMainPage() const { return m_pageMain; }
  CTreePage* GetTreePage() const { return m_pageTree; }
  CWebPage* GetWebPage() const { return m_pageWeb; }
  CHeadlinePage* GetHeadlinePage() const { return m_pageHeadline; }
  CMiscPage* GetMiscPage() const { return m_pageMisc; }

 protected:
  // Adds the pages to the tabs, in the order that gives them their indexes. Runs from the
  // constructor, so an override in a derived class is not the one called there.
  virtual void AddPages();
  void AddPage(CSettingPage* page);

 private:
  void HandleCurrentChanged(int index);
  void HandleOk();

  // The pages belong to the sheet as their Qt parent (the tab widget once added).
  CWebPage* m_pageWeb = nullptr;
  CTreePage* m_pageTree = nullptr;
  CMiscPage* m_pageMisc = nullptr;
  CMainPage* m_pageMain = nullptr;
  CHeadlinePage* m_pageHeadline = nullptr;

  QTabWidget* m_pTabs = nullptr;
  int m_nActivePage = -1;
};

// The main frame's side of the sheet. Each walks the page indexes from 0 while below the sheet's
// page count and, per index, copies between that page's members and the store's settings:
// 0 home mode, HomeURL, ZelURL; 1 TreeView, OpenMode, DateFormat; 2 Referer, Referer mode,
// UserAgent; 3 the notices URL, AutoCheck; 4 RefreshMinutes, RefreshKeepsRange. A page whose index does not hold the
// expected class is skipped. Both return the page count.
//
// Fill reads the store's getters into the pages before the sheet runs.
int FillSettingSheetFrom(CSettingSheet& sheet, const CAppSettings& settings);
// Apply calls the setters, in the order above, for every page whether or not it was shown,
// in one batch of the store, so that data.ini is replaced once; their results are ignored. Call
// it only after DoModal returned kIdOk.
int ApplySettingSheetTo(CSettingSheet& sheet, CAppSettings& settings);
