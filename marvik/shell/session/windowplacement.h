#pragma once

#include <QSize>

class CAppSettings;
class QWidget;

// Where the main window opens, and what of it is kept for the next start: its size (data.ini
// WindowSize / BrowseSizeX, BrowseSizeY), the place of its top-left corner and whether it was
// maximised (section Window, keys Left, Top and Maximized). The window always opens inside the
// available area of a screen, whatever was stored and whatever the scale factor.
namespace window_placement {

// Sizes and places `window` (not yet shown) from `settings`; `defaultSize` when no size is stored.
void Restore(QWidget& window, const CAppSettings& settings, QSize defaultSize);
// Writes the window's normal size, place and maximised state into `settings`.
void Store(const QWidget& window, CAppSettings& settings);

}  // namespace window_placement
