#pragma once

#include <QColor>
#include <QTabBar>

class QStylePainter;

// The row of tabs of the tab strip, one tab per child window. Every tab is painted here: the
// style draws the tab's shape, then the tab is filled with the button face below its top edge
// and labelled in blue (selected) or dark grey (the others).
class CTabBarCtrl final : public QTabBar {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CTabBarCtrl)

 public:
  explicit CTabBarCtrl(QWidget* parent = nullptr);

  // The part of `label` that is drawn on a tab: as many whole characters from the start as fit
  // in 62 bytes of code page 932 (a character outside that code page counts as the one byte of
  // its "?" stand-in). The label itself, and the tab's width, stay whole.
  static QString DrawnLabel(const QString& label);

  // Height of the strip for the control's font: the text height without internal leading,
  // minus one, plus the borders of the strip.
  int RowHeight() const;

  QColor m_crSelText{0, 0, 255};  // label of the selected tab
  QColor m_crText{50, 50, 50};    // labels of the other tabs

 protected:
  QSize tabSizeHint(int index) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintTab(QStylePainter& painter, int index) const;
};
