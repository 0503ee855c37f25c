#pragma once

class QMenu;
class QWebEngineView;

// The link entries of a page's context menu: リンクを新しいタブで開く (a tab behind the current
// one), リンクのアドレスをコピー and 既定のブラウザで開く (the desktop's default browser; the
// address is handed over and nothing else is run). They take the place of the engine's own
// link entries at the top of `menu`, for the link of the view's last context menu request.
void AddLinkEntries(QMenu* menu, QWebEngineView* view);
