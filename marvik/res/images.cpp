/*
 * Draws small vector pictures and hands them out as pixmaps, icons and images, painting them
 * afresh on each request. A picture is a DrawFn that works in grid units; Render gives it a new
 * transparent image and a painter scaled to the wanted pixel size, so a DrawFn may leave the pen,
 * brush and transform changed. The tables kToolbarImages and kTreeImages tie drawings to command
 * ids and tree indexes, and their order is also the order in the strips. MakeIcon and Strip gather
 * the rendered images into icons and side-by-side bitmaps.
 */
#include "marvik/res/images.h"

#include "marvik/res/resourceids.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace res {
namespace {

// Every picture is drawn on a 16 x 16 grid. A one-unit line sits on a half coordinate, so at
// 16 px (and any whole multiple) it covers whole pixels.
constexpr qreal kGrid = 16.0;
using DrawFn = void (*)(QPainter&);

// One palette for all images: a dark ink outline, blue for navigation, green for "again",
// red for stop, warm colours for folders and the house.
struct Shade {
  // In a gradient, light is the upper or inner colour and dark the lower or outer one; several
  // flat fills use dark alone.
  QColor light, dark, outline;
};
const Shade kBlue{QColor(0x7d, 0xb9, 0xff), QColor(0x1f, 0x64, 0xc8), QColor(0x14, 0x3c, 0x7a)};
const Shade kGreen{QColor(0x7a, 0xd6, 0x6f), QColor(0x24, 0x8f, 0x3a), QColor(0x16, 0x5c, 0x26)};
const Shade kRed{QColor(0xff, 0x72, 0x62), QColor(0xd0, 0x22, 0x1c), QColor(0x7a, 0x10, 0x0e)};
const Shade kFolder{QColor(0xff, 0xe8, 0x9c), QColor(0xf0, 0xb4, 0x30), QColor(0x8c, 0x60, 0x12)};
const Shade kPaper{QColor(0xff, 0xff, 0xff), QColor(0xe4, 0xea, 0xf4), QColor(0x4a, 0x58, 0x72)};
const Shade kSelectedPaper{QColor(0xe6, 0xf1, 0xff), QColor(0xb4, 0xd4, 0xff), QColor(0x1f, 0x64, 0xc8)};
const QColor kTextLine(0x9a, 0xa6, 0xba);
const QColor kInk(0x2a, 0x36, 0x4c);

// The subpath is closed, so the stroke joins the last point to the first with a proper corner
// instead of two line caps.
QPainterPath Polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& point : points) {
    if (first) {
      path.moveTo(point);
      first = false;
    } else {
      path.lineTo(point);
    }
  }
  path.closeSubpath();
  return path;
}

// Top and bottom are grid coordinates, not fractions of the shape, so callers pass the shape's own
// extent. Beyond the two ends the colour stays constant.
QLinearGradient Vertical(qreal top, qreal bottom, const QColor& upper, const QColor& lower) {
  QLinearGradient gradient(0, top, 0, bottom);
  gradient.setColorAt(0, upper);
  gradient.setColorAt(1, lower);
  return gradient;
}

// The width of an outline in grid units: one unit, which is one pixel at 16 px, up to 4 px;
// beyond that (the large program icons) the outline grows more slowly than the picture.
qreal OutlineWidth(const QPainter& p) {
  // m11 is the horizontal scale. DrawForward mirrors the painter, which makes it negative; without
  // abs every mirrored picture would take the one-unit branch, whatever its size.
  const qreal pixelsPerUnit = std::abs(p.transform().m11());
  if (pixelsPerUnit <= 4) {
    return 1;
  }
  // Computes the width in pixels, then converts it back to grid units. At 64 px this gives 4 px,
  // meeting the branch above without a jump; at 256 px it is 4 + 192 / 96 = 6 px, or 6 / 16 =
  // 0.375 units.
  return (4 + (pixelsPerUnit * kGrid - 64) / 96) / pixelsPerUnit;
}

// The square cap lengthens an open line by half its width at both ends, so at 16 px a line from
// 3.5 to 12.5 paints the whole pixels 3 to 13. The width is taken from the current transform, so
// the painter must be scaled before the pen is made.
QPen OutlinePen(const QPainter& p, const QColor& color, Qt::PenJoinStyle join = Qt::MiterJoin) {
  return QPen(color, OutlineWidth(p), Qt::SolidLine, Qt::SquareCap, join);
}

// The stroke is centred on the path and half of it lies inside the shape, so it has to follow the
// fill, which would otherwise cover that half.
void FillAndOutline(QPainter& p, const QPainterPath& path, const QBrush& fill, const QColor& outline,
                    Qt::PenJoinStyle join = Qt::MiterJoin) {
  p.fillPath(path, fill);
  p.strokePath(path, OutlinePen(p, outline, join));
}

// Rectangles have no outline, so whole coordinates, unlike the half coordinates of stroked lines,
// keep them sharp at 16 px.
void FillRects(QPainter& p, std::initializer_list<QRectF> rects, const QColor& color) {
  for (const QRectF& rect : rects) {
    p.fillRect(rect, color);
  }
}

// A sheet of paper from (left, top) to (right, bottom) with its top right corner folded.
void DrawPage(QPainter& p, qreal left, qreal top, qreal right, qreal bottom, qreal fold, const Shade& shade) {
  // The cut runs from (right - fold, top) to (right, top + fold). DrawNewTab's sheet with right
  // 11.5, top 1.5 and fold 3 is cut from (8.5, 1.5) to (11.5, 4.5). The fold must be smaller than
  // both the width and the height, or the outline crosses itself.
  const QPainterPath sheet = Polygon({{left, top}, {right - fold, top}, {right, top + fold}, {right, bottom},
                                      {left, bottom}});
  FillAndOutline(p, sheet, Vertical(top, bottom, shade.light, shade.dark), shade.outline);
  const QPainterPath corner = Polygon({{right - fold, top}, {right - fold, top + fold}, {right, top + fold}});
  p.fillPath(corner, shade.dark);
  // Only the two inner edges: the sheet's outline already has the diagonal, and the corner's
  // sharp ends would stick out as mitres.
  QPainterPath crease;
  crease.moveTo(right - fold, top);
  crease.lineTo(right - fold, top + fold);
  crease.lineTo(right, top + fold);
  p.strokePath(crease, OutlinePen(p, shade.outline));
}

// A circular arrow running clockwise from `startDegrees` over `sweepDegrees`, head at the end.
void DrawCircularArrow(QPainter& p, QPointF centre, qreal radius, qreal startDegrees, qreal sweepDegrees,
                       qreal width, const Shade& shade) {
  const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  QPainterPath arc;
  arc.arcMoveTo(box, startDegrees);
  // Qt measures arc angles in degrees counterclockwise from three o'clock, so the sweep is negated
  // to run clockwise.
  arc.arcTo(box, startDegrees, -sweepDegrees);
  // The wider stroke goes first and shows as a rim of 0.7 units on both sides of the narrower one.
  // Flat caps end both strokes exactly at the arc's ends, where the head is attached.
  p.strokePath(arc, QPen(shade.outline, width + 1.4, Qt::SolidLine, Qt::FlatCap));
  p.strokePath(arc, QPen(shade.dark, width, Qt::SolidLine, Qt::FlatCap));

  // Angle of the arc's end in radians. For DrawReload, 30 - 290 = -260 degrees, the same as 100,
  // so the arc ends just left of the top, near (7.1, 3.6).
  const qreal end = (startDegrees - sweepDegrees) * std::numbers::pi / 180.0;
  // The sine is subtracted because y grows downwards on screen while the angles count
  // counterclockwise.
  const QPointF tip(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
  const QPointF along(std::sin(end), std::cos(end));  // clockwise on screen
  const QPointF across(-along.y(), along.x());
  // Half the width of the head's base. The base is set back by 0.3 of it, so the head overlaps the
  // end of the arc and leaves no gap.
  const qreal head = width * 1.45;
  const QPainterPath arrow = Polygon({tip + along * head * 1.1, tip - along * head * 0.3 + across * head,
                                      tip - along * head * 0.3 - across * head});
  FillAndOutline(p, arrow, shade.dark, shade.outline, Qt::RoundJoin);
}

// The header shares the sheet's left, top and right edges and is painted over it; band is the
// header's height and should stay below the body's height.
void DrawCalendar(QPainter& p, const QRectF& body, qreal band) {
  const QPainterPath sheet = [&] {
    QPainterPath path;
    path.addRect(body);
    return path;
  }();
  FillAndOutline(p, sheet, Vertical(body.top(), body.bottom(), kPaper.light, kPaper.dark), kInk);
  QPainterPath header;
  header.addRect(QRectF(body.left(), body.top(), body.width(), band));
  FillAndOutline(p, header, Vertical(body.top(), body.top() + band, kRed.light, kRed.dark), kInk);
}

void DrawGlobe(QPainter& p, QPointF centre, qreal radius) {
  // The gradient's centre is moved up and left of the globe's, which makes the ball look lit from
  // that side.
  QRadialGradient sea(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.4);
  sea.setColorAt(0, kBlue.light);
  sea.setColorAt(1, kBlue.dark);
  p.setBrush(sea);
  p.setPen(Qt::NoPen);
  p.drawEllipse(centre, radius, radius);

  p.setBrush(Qt::NoBrush);
  // A small globe gets thinner grid lines so that they don't fill it: 0.8 units at radius 4.5,
  // against 1.0 at radius 6.5.
  p.setPen(QPen(QColor(0xe8, 0xf4, 0xff, 0xd0), radius > 5 ? 1.0 : 0.8));
  p.drawEllipse(centre, radius * 0.45, radius);
  p.drawLine(QPointF(centre.x(), centre.y() - radius), QPointF(centre.x(), centre.y() + radius));
  p.drawLine(QPointF(centre.x() - radius, centre.y()), QPointF(centre.x() + radius, centre.y()));
  // Half the chord at half the radius from the centre, sqrt(r * r - r * r / 4), so the two
  // parallels end on the rim. For radius 6.5 it is about 5.63.
  const qreal half = radius * std::sqrt(0.75);
  for (const qreal dy : {-radius * 0.5, radius * 0.5}) {
    p.drawLine(QPointF(centre.x() - half, centre.y() + dy), QPointF(centre.x() + half, centre.y() + dy));
  }
  // The rim is drawn last to cover the ends of the grid lines, which run right up to it.
  p.setPen(OutlinePen(p, kBlue.outline));
  p.drawEllipse(centre, radius, radius);
}

// --- Toolbar images, in bitmap order ---------------------------------------------------------

void DrawNewTab(QPainter& p) {
  DrawPage(p, 2.5, 1.5, 11.5, 14.5, 3, kPaper);
  FillRects(p, {{4, 6, 5, 1}, {4, 8, 5, 1}, {4, 10, 3, 1}}, kTextLine);
  const QPainterPath plus =
      Polygon({{10.5, 8.5}, {13.5, 8.5}, {13.5, 10.5}, {15.5, 10.5}, {15.5, 13.5}, {13.5, 13.5},
               {13.5, 15.5}, {10.5, 15.5}, {10.5, 13.5}, {8.5, 13.5}, {8.5, 10.5}, {10.5, 10.5}});
  FillAndOutline(p, plus, kGreen.dark, kGreen.outline);
}

void DrawBack(QPainter& p) {
  const QPainterPath arrow = Polygon({{1.5, 8}, {7.5, 2}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 10.5}, {7.5, 10.5},
                                      {7.5, 14}});
  FillAndOutline(p, arrow, Vertical(2, 14, kBlue.light, kBlue.dark), kBlue.outline, Qt::RoundJoin);
}

void DrawForward(QPainter& p) {
  // Together the two calls map x to 16 - x, so the arrow's tip moves from 1.5 to 14.5. The
  // translation must come first; after the mirroring it would push the picture off the grid.
  p.translate(kGrid, 0);
  p.scale(-1, 1);
  DrawBack(p);
}

void DrawStop(QPainter& p) {
  QPainterPath cross;
  cross.moveTo(4, 4);
  cross.lineTo(12, 12);
  cross.moveTo(12, 4);
  cross.lineTo(4, 12);
  // Three strokes of one path, from wide to narrow, give rim, body and highlight. Their widths are
  // fixed in grid units and do not pass through OutlineWidth.
  p.strokePath(cross, QPen(kRed.outline, 4.6, Qt::SolidLine, Qt::RoundCap));
  p.strokePath(cross, QPen(kRed.dark, 2.8, Qt::SolidLine, Qt::RoundCap));
  p.strokePath(cross, QPen(kRed.light, 0.9, Qt::SolidLine, Qt::RoundCap));
}

void DrawReload(QPainter& p) { DrawCircularArrow(p, {8, 8.5}, 5, 30, 290, 2.2, kGreen); }

void DrawHome(QPainter& p) {
  QPainterPath chimney;
  chimney.addRect(QRectF(10.5, 2.5, 2, 4));
  FillAndOutline(p, chimney, kRed.dark, kRed.outline);
  QPainterPath walls;
  walls.addRect(QRectF(3.5, 7.5, 9, 7));
  FillAndOutline(p, walls, Vertical(7.5, 14.5, QColor(0xfb, 0xf0, 0xd8), QColor(0xe6, 0xcf, 0xa4)),
                 QColor(0x6b, 0x4a, 0x2b));
  QPainterPath door;
  door.addRect(QRectF(6.5, 10.5, 3, 4));
  FillAndOutline(p, door, QColor(0xa4, 0x66, 0x3a), QColor(0x6b, 0x4a, 0x2b));
  // The roof is painted last because it hides the foot of the chimney and the top edge of the
  // walls.
  const QPainterPath roof = Polygon({{1, 8.5}, {8, 1.5}, {15, 8.5}});
  FillAndOutline(p, roof, Vertical(1.5, 8.5, kRed.light, kRed.dark), kRed.outline, Qt::RoundJoin);
}

void DrawByDate(QPainter& p) {
  DrawCalendar(p, QRectF(1.5, 2.5, 13, 12), 3);
  FillRects(p, {{4, 1, 1, 3}, {11, 1, 1, 3}}, kInk);
  // The second row leaves out the square at x = 7, which the next call fills in red as the marked
  // day.
  FillRects(p, {{3, 7, 2, 2}, {7, 7, 2, 2}, {11, 7, 2, 2}, {3, 11, 2, 2}, {11, 11, 2, 2}}, kTextLine);
  FillRects(p, {{7, 11, 2, 2}}, kRed.dark);
}

void DrawBySource(QPainter& p) { DrawGlobe(p, {8, 8}, 6.5); }

void DrawByDateAndSource(QPainter& p) {
  DrawCalendar(p, QRectF(0.5, 0.5, 10, 9), 2.5);
  FillRects(p, {{2, 5, 1, 1}, {4, 5, 1, 1}, {6, 5, 1, 1}, {8, 5, 1, 1}, {2, 7, 1, 1}, {4, 7, 1, 1}}, kTextLine);
  FillRects(p, {{6, 7, 1, 1}}, kRed.dark);
  // The globe spans 6.5 to 15.5 both ways and is painted over the calendar's lower right corner,
  // so it has to come after it.
  DrawGlobe(p, {11, 11}, 4.5);
}

void DrawReloadTree(QPainter& p) {
  // The connecting lines are drawn before the boxes, whose fills and outlines then cover the line
  // ends.
  p.setPen(OutlinePen(p, kInk));
  p.drawLine(QPointF(3.5, 4.5), QPointF(3.5, 12.5));
  p.drawLine(QPointF(3.5, 8.5), QPointF(6.5, 8.5));
  p.drawLine(QPointF(3.5, 12.5), QPointF(6.5, 12.5));
  QPainterPath root;
  root.addRect(QRectF(1.5, 1.5, 5, 3));
  FillAndOutline(p, root, Vertical(1.5, 4.5, kBlue.light, kBlue.dark), kBlue.outline);
  for (const qreal y : {7.5, 11.5}) {
    QPainterPath child;
    child.addRect(QRectF(6.5, y, 6, 2));
    FillAndOutline(p, child, kFolder.dark, kFolder.outline);
  }
  DrawCircularArrow(p, {12, 4.5}, 2.8, 20, 270, 1.5, kGreen);
}

void DrawAbout(QPainter& p) {
  QRadialGradient fill(QPointF(6, 5), 9);
  fill.setColorAt(0, kBlue.light);
  fill.setColorAt(1, kBlue.dark);
  p.setBrush(fill);
  p.setPen(OutlinePen(p, kBlue.outline));
  p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
  // The pen is switched off so that the white dot doesn't get the blue outline of the disc.
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(8, 4.5), 1.3, 1.3);
  FillRects(p, {{7, 6.5, 2, 5}, {6, 11.5, 4, 1}, {6, 6.5, 1, 1}}, Qt::white);
}

struct ToolbarImage {
  int commandId;
  DrawFn draw;
};

// The position here is the picture's cell in ToolbarBitmap and its place in ToolbarBitmapCommands.
// A new row needs a larger kToolbarImageCount; a count above the number of rows would leave null
// functions for Strip to call.
const ToolbarImage kToolbarImages[kToolbarImageCount] = {
    {ID_FILE_NEW, DrawNewTab},
    {ID_GO_BACK, DrawBack},
    {ID_GO_FORWARD, DrawForward},
    {ID_STOP, DrawStop},
    {ID_RELOAD, DrawReload},
    {ID_GO_HOME, DrawHome},
    {ID_TREE_BY_DATE, DrawByDate},
    {ID_TREE_BY_SOURCE, DrawBySource},
    {ID_TREE_BY_DATE_SOURCE, DrawByDateAndSource},
    {ID_TREE_RELOAD, DrawReloadTree},
    {ID_APP_ABOUT, DrawAbout},
};

// --- Tree images -----------------------------------------------------------------------------

const QPainterPath& FolderBack() {
  // Built on first use and then shared by the closed and the open folder, so both have the same
  // silhouette.
  static const QPainterPath path =
      Polygon({{1.5, 2.5}, {6, 2.5}, {7.5, 4.5}, {14.5, 4.5}, {14.5, 13.5}, {1.5, 13.5}});
  return path;
}

void DrawFolder(QPainter& p) {
  FillAndOutline(p, FolderBack(), Vertical(2.5, 13.5, kFolder.light, kFolder.dark), kFolder.outline);
  p.fillRect(QRectF(2, 5, 12, 1), kFolder.light);
}

void DrawOpenFolder(QPainter& p) {
  FillAndOutline(p, FolderBack(), kFolder.dark, kFolder.outline);
  // The flap leans right and is painted over the flat, darker back, leaving only the upper and
  // left parts of the back visible.
  const QPainterPath flap = Polygon({{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}});
  FillAndOutline(p, flap, Vertical(7.5, 13.5, kFolder.light, kFolder.dark), kFolder.outline);
}

void DrawTreePage(QPainter& p) {
  DrawPage(p, 3.5, 1.5, 12.5, 14.5, 3, kPaper);
  FillRects(p, {{5, 6, 6, 1}, {5, 8, 6, 1}, {5, 10, 6, 1}, {5, 12, 4, 1}}, kTextLine);
}

void DrawSelectedTreePage(QPainter& p) {
  DrawPage(p, 3.5, 1.5, 12.5, 14.5, 3, kSelectedPaper);
  FillRects(p, {{5, 6, 6, 1}, {5, 8, 6, 1}, {5, 10, 6, 1}, {5, 12, 4, 1}}, kBlue.dark);
}

// Indexed by the kTreeImage constants, so the order must match their values 0 to 3.
const DrawFn kTreeImages[kTreeImageCount] = {DrawFolder, DrawOpenFolder, DrawTreePage, DrawSelectedTreePage};

// --- Icons -----------------------------------------------------------------------------------

// A page of the index: a small tree of coloured nodes with lines of text beside them.
void DrawApplication(QPainter& p) {
  DrawPage(p, 1.5, 0.5, 14.5, 15.5, 4, kPaper);
  p.setPen(OutlinePen(p, kInk));
  p.drawLine(QPointF(4.5, 6), QPointF(4.5, 12.5));
  p.drawLine(QPointF(4.5, 8.5), QPointF(7, 8.5));
  p.drawLine(QPointF(4.5, 12.5), QPointF(7, 12.5));
  // The shades are held by reference to the palette constants, which outlive this local table.
  const struct {
    QRectF rect;
    const Shade& shade;
  } nodes[] = {{{3.5, 3.5, 3, 3}, kRed}, {{7.5, 7.5, 2, 2}, kBlue}, {{7.5, 11.5, 2, 2}, kGreen}};
  for (const auto& node : nodes) {
    QPainterPath box;
    box.addRect(node.rect);
    FillAndOutline(p, box, node.shade.dark, node.shade.outline);
  }
  FillRects(p, {{8, 4, 2, 1}, {11, 8, 2, 1}, {11, 12, 2, 1}}, kTextLine);
}

// A browser tab: a tab above a window with an address line and text.
void DrawDocument(QPainter& p) {
  const QPainterPath tab = Polygon({{1.5, 5}, {2.5, 1.5}, {8.5, 1.5}, {9.5, 5}});
  FillAndOutline(p, tab, Vertical(1.5, 5, kBlue.light, kBlue.dark), kBlue.outline);
  QPainterPath window;
  window.addRect(QRectF(0.5, 4.5, 15, 11));
  // The window comes after the tab and its top edge covers the tab's base, so the two read as one
  // shape.
  FillAndOutline(p, window, Vertical(4.5, 15.5, kPaper.light, kPaper.dark), kBlue.outline);
  FillRects(p, {{2, 6, 12, 2}}, kBlue.light);
  FillRects(p, {{3, 10, 9, 1}, {3, 12, 7, 1}}, kTextLine);
}

QImage Render(DrawFn draw, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, and the drawings leave some of them untouched.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // kGrid is floating point, so sizes that are no multiple of 16 work too: 24 px gives a scale of
  // 1.5.
  painter.scale(size / kGrid, size / kGrid);
  draw(painter);
  return image;
}

// Each size is drawn separately instead of shrinking one large image, so outlines get the width
// OutlineWidth picks for that size.
QIcon MakeIcon(DrawFn draw, std::initializer_list<int> sizes) {
  QIcon icon;
  for (const int size : sizes) {
    icon.addPixmap(QPixmap::fromImage(Render(draw, size)));
  }
  return icon;
}

// Image i starts at x = i * 16, so the fifth toolbar picture, the reload arrow, starts at 64. The
// array must hold at least count functions, none of them null.
QPixmap Strip(const DrawFn* draws, int count) {
  QImage strip(count * kToolbarImageSize, kToolbarImageSize, QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::transparent);
  QPainter painter(&strip);
  for (int i = 0; i < count; ++i) {
    painter.drawImage(i * kToolbarImageSize, 0, Render(draws[i], kToolbarImageSize));
  }
  // Painting has to be finished before the image is converted to a pixmap.
  painter.end();
  return QPixmap::fromImage(strip);
}

}  // namespace

// The list is collected from the table on the first call, so the two can't drift apart; the
// reference stays valid for the rest of the program.
const std::vector<int>& ToolbarBitmapCommands() {
  static const std::vector<int> commands = [] {
    std::vector<int> ids;
    for (const ToolbarImage& image : kToolbarImages) {
      ids.push_back(image.commandId);
    }
    return ids;
  }();
  return commands;
}

QPixmap ToolbarBitmap() {
  // Strip takes a plain array of functions, so the table's second column is copied out first.
  DrawFn draws[kToolbarImageCount];
  for (int i = 0; i < kToolbarImageCount; ++i) {
    draws[i] = kToolbarImages[i].draw;
  }
  return Strip(draws, kToolbarImageCount);
}

// A linear search that renders only the matching picture, and does so again on each call; callers
// that need the icon often may want to keep it.
QIcon CommandIcon(int commandId) {
  for (const ToolbarImage& image : kToolbarImages) {
    if (image.commandId == commandId) {
      return MakeIcon(image.draw, {16, 32});
    }
  }
  return {};
}

QIcon ApplicationIcon() { return MakeIcon(DrawApplication, {16, 32, 48, 64, 128, 256}); }

QIcon DocumentIcon() { return MakeIcon(DrawDocument, {16, 32, 48}); }

QIcon IconResource(int iconId) {
  switch (iconId) {
    case kIconApplication:
      return ApplicationIcon();
    case kIconDocument:
      return DocumentIcon();
    default:
      return {};
  }
}

QPixmap TreeImage(int index) {
  // The check comes before the array access, so an index such as -1 for "no image" yields a null
  // pixmap.
  if (index < 0 || index >= kTreeImageCount) {
    return {};
  }
  return QPixmap::fromImage(Render(kTreeImages[index], kToolbarImageSize));
}

QPixmap TreeBitmap() { return Strip(kTreeImages, kTreeImageCount); }

QImage RenderApplicationIcon(int size) {
  if (size <= 0) {
    return {};
  }
  return Render(DrawApplication, size);
}

bool WriteApplicationIconPng(const QString& path, int size) {
  const QImage image = RenderApplicationIcon(size);
  // A null image ends the expression before save is called, so a size of 0 or less leaves an
  // existing file at the path untouched.
  return !image.isNull() && image.save(path, "PNG");
}

}  // namespace res
