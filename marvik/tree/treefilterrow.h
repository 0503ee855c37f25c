#pragma once

#include <QWidget>
#include <string>

class QCheckBox;
class QLineEdit;

// The row above the index tree: the filter box and 未読のみ. Typing narrows the tree to the
// articles whose title or source holds every word typed; Enter asks for the first match; Esc in
// a box with text clears it (and the filter) rather than stopping the page. Checked, 未読のみ
// shows only the unread articles.
class CTreeFilterRow final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CTreeFilterRow)

 public:
  explicit CTreeFilterRow(QWidget* parent = nullptr);

  QLineEdit* FilterBox() const { return m_pFilter; }
  QCheckBox* UnreadOnlyBox() const { return m_pUnreadOnly; }
  // Puts the focus in the filter box, its text selected.
  void Focus();

 Q_SIGNALS:
  // The filter's text changed, typed or cleared with Esc: code page 932 bytes.
  void filterChanged(const std::string& typed);
  void unreadOnlyToggled(bool unreadOnly);
  // Enter in the filter box.
  void openFirstRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool HandleFilterKey(QEvent* event);

  QLineEdit* m_pFilter;
  QCheckBox* m_pUnreadOnly;
};
