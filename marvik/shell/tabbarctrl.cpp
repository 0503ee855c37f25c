#include "marvik/shell/tabbarctrl.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <algorithm>
#include <string>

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
  return size;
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
  const QString label = DrawnLabel(tabText(index));
  if (selected) {
    painter.setPen(m_crSelText);
    painter.drawText(item, Qt::AlignCenter | Qt::TextSingleLine, label);
  } else {
    painter.setPen(m_crText);
    painter.drawText(lowered, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, label);
  }
}
