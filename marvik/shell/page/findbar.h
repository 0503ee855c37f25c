#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWebEngineFindTextResult;
class QWebEngineView;

// The find bar at the bottom of a tab: the text to find in the tab's page, next and previous,
// match case, and how many matches there are ("3 / 12", "見つかりません" when none). Typing
// searches as the text changes; Enter finds the next match, Shift+Enter the previous one; Esc
// closes the bar, clears the highlight and gives the focus back to the page.
class CFindBar final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CFindBar)

 public:
  static constexpr const char* kNotFound = "見つかりません";

  explicit CFindBar(QWebEngineView* view, QWidget* parent = nullptr);

  // Shows the bar with the focus in its text, all of it selected, and searches for that text.
  void Open();
  // The next (or, `backward`, the previous) match; opens the bar while it has no text.
  void FindAgain(bool backward);
  void Close();

  QLineEdit* TextEdit() const { return m_pText; }
  // What the bar shows of the matches: "active / total", kNotFound, or empty.
  QString MatchText() const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Find(bool backward);
  void ShowResult(const QWebEngineFindTextResult& result);

  QPointer<QWebEngineView> m_pView;
  QLineEdit* m_pText;
  QToolButton* m_pPrevious;
  QToolButton* m_pNext;
  QCheckBox* m_pMatchCase;
  QLabel* m_pMatches;
  QToolButton* m_pClose;
  QTimer m_typing;    // a search starts once typing pauses
  int m_nSearch = 0;  // the latest search; the answers of earlier ones are not shown
};
