#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <vector>

// The program's images, drawn with QPainter when asked for: toolbar buttons, tree images and
// the two icons. Each is drawn on a 16-unit grid and scaled, so 16 px is pixel-exact and the
// larger sizes are the same picture, sharper. Backgrounds are transparent. QPixmap and QIcon
// need a QGuiApplication; the QImage renderers do not.
namespace res {

constexpr int kToolbarImageSize = 16;
constexpr int kToolbarImageCount = 11;
constexpr int kTreeImageCount = 4;
constexpr int kIconApplication = 128;
constexpr int kIconDocument = 129;

// Tree image indexes (bitmap 138).
constexpr int kTreeImageFolder = 0;
constexpr int kTreeImageOpenFolder = 1;
constexpr int kTreeImagePage = 2;
constexpr int kTreeImageSelectedPage = 3;

// The commands of the toolbar images, in the bitmap's order.
const std::vector<int>& ToolbarBitmapCommands();

// Bitmap 128: the eleven 16x16 toolbar images side by side (176x16).
QPixmap ToolbarBitmap();

// The image of one toolbar command, at 16 and 32 px; a null icon for any other command.
QIcon CommandIcon(int commandId);

// Icon 128, the program icon (a page of the index with its tree), at 16, 32, 48, 64, 128 and
// 256 px; icon 129, a browser tab, at 16, 32 and 48 px.
QIcon ApplicationIcon();
QIcon DocumentIcon();

// Icon 128 or 129 by its resource id; a null icon for other ids.
QIcon IconResource(int iconId);

// Bitmap 138: closed folder, open folder, page, selected page, 16x16 each. TreeImage of an
// index outside 0..3 is a null pixmap; TreeBitmap holds all four side by side (64x16).
QPixmap TreeImage(int index);
QPixmap TreeBitmap();

// The program icon as an image of size x size pixels; a null image when size is not positive.
QImage RenderApplicationIcon(int size);

// Writes the program icon of size x size pixels as a PNG file (for the desktop entry).
// False when the size is not positive or the file cannot be written.
bool WriteApplicationIconPng(const QString& path, int size);

}  // namespace res
