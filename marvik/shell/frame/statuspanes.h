#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;
class QStatusBar;
class QToolButton;

// The main window's status bar: pane 0 for texts and prompts, then the months of a range load
// with the button that cancels the index load, the active tab's page load, its zoom, the note of
// blocked pop-ups with the button that allows them, and the lock-key panes. UI thread only.
class CStatusPanes final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CStatusPanes)

 public:
  // Builds the panes into `bar` (the parent) and shows the idle text.
  explicit CStatusPanes(QStatusBar* bar);

  // Shows `text` in pane 0 and paints it at once.
  void ShowText(const QString& text);
  // Shows `text` in pane 0, the idle text when it is empty.
  void ShowPrompt(const QString& text);
  // Archive months done out of `total`; a total of 0 hides the count and the cancel button.
  void ShowRangeProgress(int done, int total);
  // Whether the top page's download runs: the cancel button shows once it has taken a moment.
  void ShowLoadCancel(bool shown);
  // The active tab's page load: its progress while `loading`.
  void ShowPageLoad(bool loading, int progress);
  // The active tab's zoom, shown while it is not 100 %.
  void ShowZoom(int percent);
  // Whether the active tab's page has had pop-ups blocked.
  void ShowBlockedPopups(bool blocked);

  QStatusBar* Bar() const { return m_pBar; }
  QProgressBar* RangeProgress() const { return m_pProgress; }
  QToolButton* CancelButton() const { return m_pCancelRange; }
  QProgressBar* PageProgress() const { return m_pPageProgress; }

 Q_SIGNALS:
  void cancelLoadClicked();
  void allowPopupsClicked();

 private:
  void CreateLoadPanes();
  void CreatePagePanes();
  void CreateKeyPanes();

  QStatusBar* m_pBar;
  QProgressBar* m_pProgress = nullptr;      // months of a range load, while it runs
  QToolButton* m_pCancelRange = nullptr;    // cancels the index load, shown with m_pProgress
  bool m_bTopLoadCancellable = false;       // the top page's download runs (ShowLoadCancel)
  QProgressBar* m_pPageProgress = nullptr;  // the active tab's page load, while it runs
  QLabel* m_pZoomPane = nullptr;
  QLabel* m_pPopupsBlocked = nullptr;     // says that the active tab's page had pop-ups blocked
  QToolButton* m_pAllowPopups = nullptr;  // allows its site pop-ups; shown with m_pPopupsBlocked
};
