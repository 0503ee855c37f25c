/*
 * Builds the tabbed settings dialog and carries values between its pages and CAppSettings.
 * FillSettingSheetFrom copies the settings into the page members, the pages move them to and from
 * their controls, and ApplySettingSheetTo writes the members back. The fill has to come before the
 * sheet is shown, because a page loads its controls only once, when it first appears. The dialog
 * itself never writes a setting, so after a cancel the caller just leaves out the apply step.
 */
#include "marvik/settings/sheet/settingsheet.h"

#include "marvik/res/qcodepage.h"
#include "marvik/settings/appsettings.h"
#include "marvik/settings/sheet/headlinepage.h"
#include "marvik/settings/sheet/mainpage.h"
#include "marvik/settings/sheet/miscpage.h"
#include "marvik/settings/sheet/treepage.h"
#include "marvik/settings/sheet/webpage.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CSettingSheet::CSettingSheet(const QString& caption, QWidget* parent, int selectPage) : QDialog(parent) {
  setWindowTitle(caption);
  m_pTabs = new QTabWidget(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(res::Tr("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(res::Tr("キャンセル"));
  // OK goes through HandleOk so that the visible page is saved first; Cancel closes at once and
  // leaves that page's controls uncopied.
  connect(buttons, &QDialogButtonBox::accepted, this, &CSettingSheet::HandleOk);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  // Ties the dialog to its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(m_pTabs);
  layout->addWidget(buttons);

  m_pageWeb = new CWebPage(this);
  m_pageTree = new CTreePage(this);
  m_pageMisc = new CMiscPage(this);
  m_pageMain = new CMainPage(this);
  m_pageHeadline = new CHeadlinePage(this);
  AddPages();

  // Selected before the signal is connected, so HandleCurrentChanged does not run during
  // construction. The index is read back because QTabWidget ignores one that is out of range: with
  // five pages, 9 leaves page 0 current.
  m_pTabs->setCurrentIndex(selectPage);
  m_nActivePage = m_pTabs->currentIndex();
  connect(m_pTabs, &QTabWidget::currentChanged, this, &CSettingSheet::HandleCurrentChanged);
}

CSettingSheet::~CSettingSheet() = default;

// Blocks until the dialog closes; Escape and the window's close button count as cancel too.
int CSettingSheet::DoModal() { return exec() == QDialog::Accepted ? kIdOk : kIdCancel; }

int CSettingSheet::GetPageCount() const { return m_pTabs->count(); }

// Gives nullptr for an index without a page; the casts in the callers turn that into a skipped
// step.
QWidget* CSettingSheet::GetPage(int index) const { return m_pTabs->widget(index); }

// The order here fixes the tab indexes that the switches in FillSettingSheetFrom and
// ApplySettingSheetTo rely on. If a page moves, its case must move in both, or the cast there
// fails and the page is silently skipped.
void CSettingSheet::AddPages() {
  AddPage(m_pageMain);
  AddPage(m_pageTree);
  AddPage(m_pageWeb);
  AddPage(m_pageHeadline);
  AddPage(m_pageMisc);
}

void CSettingSheet::AddPage(CSettingPage* page) { m_pTabs->addTab(page, page->windowTitle()); }

// The page being left saves its controls; the new one loads its own when it is first shown.
void CSettingSheet::HandleCurrentChanged(int index) {
  // The signal carries only the new index, so m_nActivePage still names the page being left and
  // must be updated after the save.
  if (auto* left = qobject_cast<CSettingPage*>(GetPage(m_nActivePage))) {
    left->OnKillActive();
  }
  m_nActivePage = index;
}

// Only the current page needs saving here, since the others were saved when the user left them. It
// happens before accept(), which ends DoModal and lets the caller read the members.
void CSettingSheet::HandleOk() {
  if (auto* page = qobject_cast<CSettingPage*>(GetPage(m_nActivePage))) {
    page->OnKillActive();
  }
  accept();
}

// Returns the number of tabs, whether or not each cast matched.
int FillSettingSheetFrom(CSettingSheet& sheet, const CAppSettings& settings) {
  for (int index = 0; index < sheet.GetPageCount(); ++index) {
    QWidget* page = sheet.GetPage(index);
    switch (index) {
      case 0:
        if (auto* main = qobject_cast<CMainPage*>(page)) {
          // May be -1 when the file holds neither known word; the page then shows no radio button
          // checked.
          main->m_nHomeMode = settings.GetHomeMode();
          main->m_strHomeURL = settings.GetHomeURL();
          main->m_strZelURL = settings.GetZelURL();
          main->m_bRestoreSession = settings.GetSessionRestore();
        }
        break;
      case 1:
        if (auto* tree = qobject_cast<CTreePage*>(page)) {
          tree->m_nTreeView = settings.GetTreeView();
          tree->m_nOpenMode = settings.GetOpenMode();
          tree->m_strDateFormat = settings.GetDateFormat();
          tree->m_bNewestFirst = settings.GetNewestFirst();
        }
        break;
      case 2:
        if (auto* web = qobject_cast<CWebPage*>(page)) {
          web->m_strReferer = settings.GetReferer();
          web->m_nRefererMode = settings.GetRefererMode();
          web->m_strUserAgent = settings.GetUserAgent();
        }
        break;
      case 3:
        if (auto* headline = qobject_cast<CHeadlinePage*>(page)) {
          headline->m_strURL = settings.GetHeadlineURL();
          headline->m_bAutoCheck = settings.GetAutoCheck();
        }
        break;
      case 4:
        if (auto* misc = qobject_cast<CMiscPage*>(page)) {
          misc->m_nRefreshMinutes = settings.GetRefreshMinutes();
          misc->m_bRefreshKeepsRange = settings.GetRefreshKeepsRange();
        }
        break;
      default:
        break;
    }
  }
  return sheet.GetPageCount();
}

// Expects a sheet that was filled before: a page the user never opened writes back the values it
// was given, and without a fill those would be the member defaults, such as home mode -1.
int ApplySettingSheetTo(CSettingSheet& sheet, CAppSettings& settings) {
  // One replacement of data.ini for all pages: a crash leaves the old settings or the new, and
  // other threads do not see half of them.
  CAppSettings::CBatch batch(settings);
  // The getters and setters below take the store's lock again while the batch holds it, which
  // works because the mutex is recursive and this is the same thread.
  for (int index = 0; index < sheet.GetPageCount(); ++index) {
    QWidget* page = sheet.GetPage(index);
    switch (index) {
      case 0:
        if (auto* main = qobject_cast<CMainPage*>(page)) {
          settings.SetHomeMode(main->m_nHomeMode);
          settings.SetHomeURL(main->m_strHomeURL);
          // The stored text can differ from the member, as the setter adds a missing final slash:
          // "abc" is kept as "abc/".
          settings.SetZelURL(main->m_strZelURL);
          // Written only when changed, so that a data.ini without the section stays as it was.
          if (main->m_bRestoreSession != settings.GetSessionRestore()) {
            settings.SetSessionRestore(main->m_bRestoreSession ? 1 : 0);
          }
        }
        break;
      case 1:
        if (auto* tree = qobject_cast<CTreePage*>(page)) {
          settings.SetTreeView(tree->m_nTreeView);
          settings.SetOpenMode(tree->m_nOpenMode);
          settings.SetDateFormat(tree->m_strDateFormat);
          // Written only when changed: the order is off until asked for, and an OK that
          // changes nothing leaves the file as it was.
          if (tree->m_bNewestFirst != settings.GetNewestFirst()) settings.SetNewestFirst(tree->m_bNewestFirst);
        }
        break;
      case 2:
        if (auto* web = qobject_cast<CWebPage*>(page)) {
          settings.SetRefererMode(web->m_nRefererMode);
          settings.SetReferer(web->m_strReferer);
          settings.SetUserAgent(web->m_strUserAgent);
        }
        break;
      case 3:
        if (auto* headline = qobject_cast<CHeadlinePage*>(page)) {
          settings.SetHeadlineURL(headline->m_strURL);
          settings.SetAutoCheck(headline->m_bAutoCheck ? 1 : 0);
        }
        break;
      case 4:
        if (auto* misc = qobject_cast<CMiscPage*>(page)) {
          settings.SetRefreshMinutes(misc->m_nRefreshMinutes);
          settings.SetRefreshKeepsRange(misc->m_bRefreshKeepsRange);
        }
        break;
      default:
        break;
    }
  }
  // The file is replaced when the batch is destroyed, after this value is computed, so the count
  // does not tell whether the write succeeded. The run's first failed write is reported through
  // CIniFile::OnSaveProblem.
  return sheet.GetPageCount();
}
