#pragma once

#include <QColor>
#include <QTabBar>

class QStylePainter;

// The row of tabs of the tab strip, one tab per child window. Every tab is painted here: the
// style draws the tab's shape, then the tab is filled with the button face below its top edge
// and labelled in blue (selected) or dark grey (the others). In the browser layout a tab is at
// most a given width with its label elided, a busy tab has a mark at its left, and the current
// and the hovered tab have a close box at their right. A middle click on a tab asks to close it
// (tabCloseRequested), as does a click on its close box.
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

  // Switches to the browser layout: tabs at most `maxTabWidth` pixels wide, room for the busy
  // mark and the close box.
  void SetBrowserLayout(int maxTabWidth);
  // The widest a tab may be now: the strip's share per tab (up to a roomy width) while that is
  // more than `maxTabWidth`, else `maxTabWidth`; 0 outside the browser layout.
  int MaxTabWidth() const;
  // Whether tab `index` shows the busy mark (a page loading in it).
  void SetTabBusy(int index, bool busy);
  bool IsTabBusy(int index) const;
  // The close box of tab `index` in the browser layout (shown on the current and the hovered
  // tab); empty otherwise.
  QRect CloseBoxRect(int index) const;
  bool ShowsCloseBox(int index) const;

  QColor m_crSelText{0, 0, 255};  // label of the selected tab
  QColor m_crText{50, 50, 50};    // labels of the other tabs

 protected:
  QSize tabSizeHint(int index) const override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void PaintTab(QStylePainter& painter, int index) const;
  void PaintBusyMark(QStylePainter& painter, const QRect& item, const QColor& colour) const;
  void PaintCloseBox(QStylePainter& painter, int index, const QColor& colour) const;
  QRect LabelRect(int index) const;
  void SetHover(int index);

  int m_nMaxTabWidth = 0;   // 0: tabs as wide as their labels, no mark, no close box
  int m_nHover = -1;        // the tab under the mouse
  QPoint m_hoverPos{-1, -1};  // where the mouse is over the strip
  int m_nPressedClose = -1; // the tab whose close box the left button went down on
  int m_nPressedMiddle = -1;
};
