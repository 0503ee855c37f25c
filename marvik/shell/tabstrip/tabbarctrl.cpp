#include "marvik/shell/tabstrip/tabbarctrl.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <algorithm>
#include <string>
#include <utility>

#include "marvik/res/qcodepage.h"
#include "marvik/res/resourceids.h"

namespace {

constexpr std::size_t kMaxDrawnBytes = 62;
// Size of a raised edge: the rows at the top and the columns at the sides of a tab that keep
// the style's own outline.
constexpr int kEdge = 2;
// How much lower than the selected tab the styles draw the others.
constexpr int kUnselectedDrop = 2;
// Border terms of the strip's height: a two-pixel vertical border above and below the text,
// and five one-pixel lines.
constexpr int kBorderY = 2;
constexpr int kBorderLine = 1;
// The browser layout: the side of the busy mark and of the close box, and their margins.
constexpr int kMarkSize = 8;
constexpr int kCloseSize = 10;
constexpr int kInnerMargin = 3;
constexpr int kMarkRoom = kMarkSize + 2 * kInnerMargin;
constexpr int kCloseRoom = kCloseSize + 2 * kInnerMargin;
// While the strip has room, a tab may grow up to this width, so that a few tabs show whole titles.
constexpr int kRoomyTabWidth = 240;

// Length of the character (one code point) starting at `i`: two UTF-16 units for a surrogate pair.
qsizetype CharLength(const QString& text, qsizetype i) {
  return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

std::size_t Cp932Length(QStringView text) { return res::ToCp932(text.toString()).size(); }

}  // namespace

CTabBarCtrl::CTabBarCtrl(QWidget* parent) : QTabBar(parent) {
  setObjectName(QString::number(res::IDC_TABCTRL));
  // Tabs sit at the left at their natural width, full labels, one line; scroll buttons
  // appear when they do not fit.
  setExpanding(false);
  setElideMode(Qt::ElideNone);
  setUsesScrollButtons(true);
  setMovable(false);
}

void CTabBarCtrl::SetBrowserLayout(int maxTabWidth) {
  m_nMaxTabWidth = maxTabWidth;
  // Hover shows the close box of the tab under the mouse.
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  updateGeometry();
  update();
}

void CTabBarCtrl::SetTabBusy(int index, bool busy) {
  if (index < 0 || index >= count() || IsTabBusy(index) == busy) return;
  setTabData(index, busy);
  update(tabRect(index));
}

bool CTabBarCtrl::IsTabBusy(int index) const { return tabData(index).toBool(); }

bool CTabBarCtrl::ShowsCloseBox(int index) const {
  return m_nMaxTabWidth > 0 && index >= 0 && index < count() && (index == currentIndex() || index == m_nHover);
}

QRect CTabBarCtrl::CloseBoxRect(int index) const {
  if (m_nMaxTabWidth <= 0 || index < 0 || index >= count()) return {};
  QRect item = tabRect(index);
  if (index != currentIndex()) item.setTop(item.top() + kUnselectedDrop);
  const int side = std::min(kCloseSize, std::max(4, item.height() - 2 * kEdge - 2));
  const int x = item.right() - kEdge - kInnerMargin - side + 1;
  const int y = item.top() + kEdge + (item.height() - kEdge - side) / 2;
  return {x, y, side, side};
}

QString CTabBarCtrl::DrawnLabel(const QString& label) {
  if (Cp932Length(label) <= kMaxDrawnBytes) return label;
  // Each character is measured on its own: converting the whole label and cutting the bytes
  // would put "?" for characters the code page lacks and replace look-alikes (a wave dash
  // comes back as a full-width tilde).
  std::size_t bytes = 0;
  qsizetype end = 0;
  while (end < label.size()) {
    const qsizetype length = CharLength(label, end);
    bytes += Cp932Length(QStringView(label).mid(end, length));
    if (bytes > kMaxDrawnBytes) break;
    end += length;
  }
  return label.left(end);
}

int CTabBarCtrl::RowHeight() const {
  const QFontMetrics metrics(font());
  const int textHeight = metrics.height();
  const int internalLeading = std::max(0, textHeight - QFontInfo(font()).pixelSize());
  return textHeight - internalLeading - 1 + 2 * kBorderY + 5 * kBorderLine;
}

QSize CTabBarCtrl::tabSizeHint(int index) const {
  // The width is the style's, measured from the full label; the height follows the font.
  QSize size = QTabBar::tabSizeHint(index);
  size.setHeight(RowHeight());
  // The browser layout adds the mark and the close box and caps the width.
  if (m_nMaxTabWidth > 0) size.setWidth(std::min(size.width() + kMarkRoom + kCloseRoom, MaxTabWidth()));
  return size;
}

int CTabBarCtrl::MaxTabWidth() const {
  // The strip this control fills is sized by the window, never by the tabs, so its share per
  // tab does not feed back into the tabs' own widths.
  const QWidget* strip = parentWidget();
  if (m_nMaxTabWidth <= 0 || strip == nullptr || count() == 0) return m_nMaxTabWidth;
  return std::max(m_nMaxTabWidth, std::min(kRoomyTabWidth, strip->width() / count()));
}

void CTabBarCtrl::paintEvent(QPaintEvent* event) {
  QStylePainter painter(this);
  if (drawBase()) {
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = shape();
    base.documentMode = documentMode();
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    base.rect = QRect(0, height() - overlap, width(), overlap);
    base.tabBarRect = rect();
    base.selectedTabRect = tabRect(currentIndex());
    painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
  }
  // The selected tab last, so that its shape lies over its neighbours'.
  for (int i = 0; i < count(); ++i) {
    if (i != currentIndex() && tabRect(i).intersects(event->rect())) PaintTab(painter, i);
  }
  if (currentIndex() >= 0 && tabRect(currentIndex()).intersects(event->rect())) PaintTab(painter, currentIndex());
}

void CTabBarCtrl::PaintTab(QStylePainter& painter, int index) const {
  QStyleOptionTab option;
  initStyleOption(&option, index);
  painter.drawControl(QStyle::CE_TabBarTabShape, option);

  const bool selected = index == currentIndex();
  QRect item = tabRect(index);
  if (!selected) item.setTop(item.top() + kUnselectedDrop);
  const QRect lowered = item.adjusted(kEdge, kEdge, -kEdge, 0);
  painter.fillRect(lowered, palette().button());
  QString label = DrawnLabel(tabText(index));
  QRect labelItem = item;
  QRect labelLowered = lowered;
  if (m_nMaxTabWidth > 0) {
    // The label shares the tab with the mark and the close box; what does not fit is elided.
    labelItem.adjust(kMarkRoom, 0, -kCloseRoom, 0);
    labelLowered.adjust(kMarkRoom - kEdge, 0, -(kCloseRoom - kEdge), 0);
    label = fontMetrics().elidedText(label, Qt::ElideRight, labelLowered.width());
  }
  const QColor colour = selected ? m_crSelText : m_crText;
  painter.setPen(colour);
  if (selected) {
    painter.drawText(labelItem, Qt::AlignCenter | Qt::TextSingleLine, label);
  } else {
    painter.drawText(labelLowered, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, label);
  }
  if (m_nMaxTabWidth <= 0) return;
  if (IsTabBusy(index)) PaintBusyMark(painter, lowered, colour);
  if (ShowsCloseBox(index)) PaintCloseBox(painter, index, colour);
}

// Three quarters of a ring, in the label's colour: the page of the tab is loading.
void CTabBarCtrl::PaintBusyMark(QStylePainter& painter, const QRect& item, const QColor& colour) const {
  const int side = std::min(kMarkSize, std::max(4, item.height() - 2));
  const QRect ring(item.left() + kInnerMargin - kEdge + 1, item.top() + (item.height() - side) / 2, side, side);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 2));
  painter.drawArc(ring.adjusted(1, 1, -1, -1), 90 * 16, 270 * 16);
  painter.restore();
}

// A cross in the label's colour; under the mouse it stands on a raised face like the tab's own
// edges.
void CTabBarCtrl::PaintCloseBox(QStylePainter& painter, int index, const QColor& colour) const {
  const QRect box = CloseBoxRect(index);
  painter.save();
  if (index == m_nHover && box.contains(m_hoverPos)) {
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 1.5));
  const QRectF cross = QRectF(box).adjusted(2.5, 2.5, -2.5, -2.5);
  painter.drawLine(cross.topLeft(), cross.bottomRight());
  painter.drawLine(cross.topRight(), cross.bottomLeft());
  painter.restore();
}

void CTabBarCtrl::SetHover(int index) {
  if (index == m_nHover) return;
  m_nHover = index;
  update();
}

// A left press on a close box closes its tab (on release, over the same box) instead of
// selecting it; a middle press on a tab closes that tab.
void CTabBarCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int index = tabAt(pos);
  if (event->button() == Qt::MiddleButton) {
    m_nPressedMiddle = index;
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton && ShowsCloseBox(index) && CloseBoxRect(index).contains(pos)) {
    m_nPressedClose = index;
    event->accept();
    return;
  }
  QTabBar::mousePressEvent(event);
}

void CTabBarCtrl::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int index = tabAt(pos);
  if (event->button() == Qt::MiddleButton) {
    const int pressed = std::exchange(m_nPressedMiddle, -1);
    if (index >= 0 && index == pressed) emit tabCloseRequested(index);
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton && m_nPressedClose >= 0) {
    const int pressed = std::exchange(m_nPressedClose, -1);
    if (index == pressed && CloseBoxRect(index).contains(pos)) emit tabCloseRequested(index);
    event->accept();
    return;
  }
  QTabBar::mouseReleaseEvent(event);
}

void CTabBarCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (m_nMaxTabWidth > 0) {
    const QPoint pos = event->position().toPoint();
    const int index = tabAt(pos);
    // The close box under the mouse is drawn raised: repaint as the mouse enters or leaves it.
    if (index >= 0 && CloseBoxRect(index).contains(pos) != CloseBoxRect(index).contains(m_hoverPos)) update(tabRect(index));
    m_hoverPos = pos;
    SetHover(index);
  }
  QTabBar::mouseMoveEvent(event);
}

void CTabBarCtrl::leaveEvent(QEvent* event) {
  m_hoverPos = QPoint(-1, -1);
  SetHover(-1);
  QTabBar::leaveEvent(event);
}
