/*
 * Fills the main window's status bar and shows or hides its panes as callers report state.
 * Permanent widgets line up left to right as they are added, so the order of the constructor's
 * Create calls is the order on screen. Both buttons only forward clicks as signals, which
 * CMainFrame turns into a cancelled load or a routed command. The cancel button serves the range
 * count and the top page's download, so ShowRangeProgress and ShowLoadCancel both set its
 * visibility.
 */
#include "marvik/shell/frame/statuspanes.h"

#include "marvik/res/resourceids.h"
#include "marvik/res/qcodepage.h"
#include "marvik/shell/page/popupblocker.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

// The bar is the QObject parent of this object and of the panes, so they go with it and nothing is
// deleted here.
CStatusPanes::CStatusPanes(QStatusBar* bar) : QObject(bar), m_pBar(bar) {
  m_pBar->setObjectName(QString::number(res::AFX_IDW_STATUS_BAR));
  CreateLoadPanes();
  CreatePagePanes();
  CreateKeyPanes();
  m_pBar->showMessage(res::LoadText(res::IDS_IDLE));
}

// Beside the message pane, so that status texts do not hide them.
void CStatusPanes::CreateLoadPanes() {
  m_pProgress = new QProgressBar(m_pBar);
  m_pProgress->setObjectName(QStringLiteral("progress"));
  m_pProgress->setFormat(QStringLiteral("%v / %m"));
  m_pProgress->setMaximumWidth(160);
  m_pProgress->hide();
  m_pBar->addPermanentWidget(m_pProgress);
  // Cancels the range load whose months the progress bar counts; shown with the bar.
  m_pCancelRange = new QToolButton(m_pBar);
  m_pCancelRange->setObjectName(QStringLiteral("cancelrange"));
  m_pCancelRange->setText(QStringLiteral("中止"));
  m_pCancelRange->setToolTip(QStringLiteral("インデックスの読み込みを中止します (ツリーでは Esc)"));
  m_pCancelRange->setAccessibleName(QStringLiteral("読み込みの中止"));
  m_pCancelRange->setAutoRaise(true);
  m_pCancelRange->hide();
  connect(m_pCancelRange, &QToolButton::clicked, this, &CStatusPanes::cancelLoadClicked);
  m_pBar->addPermanentWidget(m_pCancelRange);
  m_pPageProgress = new QProgressBar(m_pBar);
  m_pPageProgress->setObjectName(QStringLiteral("pageprogress"));
  m_pPageProgress->setAccessibleName(QStringLiteral("ページの読み込み状況"));
  m_pPageProgress->setRange(0, 100);
  m_pPageProgress->setMaximumWidth(120);
  m_pPageProgress->hide();
  m_pBar->addPermanentWidget(m_pPageProgress);
}

void CStatusPanes::CreatePagePanes() {
  m_pZoomPane = new QLabel(m_pBar);
  m_pZoomPane->setObjectName(QStringLiteral("zoom"));
  m_pZoomPane->setAccessibleName(QStringLiteral("拡大率"));
  m_pZoomPane->hide();
  m_pBar->addPermanentWidget(m_pZoomPane);
  // Shown while the active tab's page has had pop-ups blocked: kept there rather than in pane 0,
  // which the next hovered link or progress text would take.
  m_pPopupsBlocked = new QLabel(QString::fromUtf8(CPopupBlocker::kBlockedText), m_pBar);
  m_pPopupsBlocked->setObjectName(QStringLiteral("popupsblocked"));
  m_pPopupsBlocked->setAccessibleName(m_pPopupsBlocked->text());
  m_pPopupsBlocked->hide();
  m_pBar->addPermanentWidget(m_pPopupsBlocked);
  m_pAllowPopups = new QToolButton(m_pBar);
  m_pAllowPopups->setObjectName(QStringLiteral("allowpopups"));
  m_pAllowPopups->setText(QStringLiteral("このサイトを許可"));
  m_pAllowPopups->setToolTip(QStringLiteral("このサイトがクリックなしで開くウィンドウを許可して、ページを再読み込みします"));
  m_pAllowPopups->setAccessibleName(QStringLiteral("このサイトのポップアップを許可"));
  m_pAllowPopups->setAutoRaise(true);
  m_pAllowPopups->hide();
  connect(m_pAllowPopups, &QToolButton::clicked, this, &CStatusPanes::allowPopupsClicked);
  m_pBar->addPermanentWidget(m_pAllowPopups);
}

void CStatusPanes::CreateKeyPanes() {
  for (int id : {res::ID_INDICATOR_KANA, res::ID_INDICATOR_CAPS, res::ID_INDICATOR_NUM, res::ID_INDICATOR_SCRL}) {
    auto* pane = new QLabel(res::LoadText(id), m_pBar);
    pane->setObjectName(QString::number(id));
    pane->setFrameShape(QFrame::StyledPanel);
    pane->setEnabled(false);  // lock-key states are not available here; the panes show greyed
    m_pBar->addPermanentWidget(pane);
  }
}

void CStatusPanes::ShowText(const QString& text) {
  m_pBar->showMessage(text);
  // showMessage only schedules a paint; repaint() draws now, so the text appears even if the
  // caller keeps the UI thread busy afterwards.
  m_pBar->repaint();
}

void CStatusPanes::ShowPrompt(const QString& text) {
  m_pBar->showMessage(text.isEmpty() ? res::LoadText(res::IDS_IDLE) : text);
}

void CStatusPanes::ShowRangeProgress(int done, int total) {
  // A range of 0 to 0 would turn the bar into a busy indicator, hence the 1. The range goes first
  // because QProgressBar ignores a value outside it: going from 0 / 1 to 5 / 12, the 5 would be
  // dropped.
  m_pProgress->setRange(0, total > 0 ? total : 1);
  m_pProgress->setValue(done);
  m_pProgress->setVisible(total > 0);
  m_pCancelRange->setVisible(total > 0);
}

// A quick load does not flash the button; it stays while a range's progress shows.
void CStatusPanes::ShowLoadCancel(bool shown) {
  constexpr int kShowAfterMs = 1000;
  m_bTopLoadCancellable = shown;
  if (!shown) {
    // isHidden() tells whether the bar itself was hidden; isVisible() would also be false whenever
    // the whole status bar is hidden, and the button would be lost during a range load.
    m_pCancelRange->setVisible(!m_pProgress->isHidden());
    return;
  }
  // The flag is read when the timer fires: a lone load that ends after 400 ms has cleared it by
  // then, and the button stays hidden. With this object as context, the timer does nothing once it
  // is destroyed.
  QTimer::singleShot(kShowAfterMs, this, [this] {
    if (m_bTopLoadCancellable) m_pCancelRange->setVisible(true);
  });
}

void CStatusPanes::ShowPageLoad(bool loading, int progress) {
  if (loading) m_pPageProgress->setValue(progress);
  m_pPageProgress->setVisible(loading);
}

void CStatusPanes::ShowZoom(int percent) {
  // Only %1 is replaced, the last % is literal: 125 gives "125%".
  m_pZoomPane->setText(QStringLiteral("%1%").arg(percent));
  m_pZoomPane->setVisible(percent != 100);
}

void CStatusPanes::ShowBlockedPopups(bool blocked) {
  m_pPopupsBlocked->setVisible(blocked);
  m_pAllowPopups->setVisible(blocked);
}
