#include "marvik/shell/page/tabtitle.h"

#include <QUrl>

namespace {

// The engine titles a page with its address (scheme left out) until the page's own title is
// known.
bool IsUrlTitle(const QString& text, const QUrl& address) {
  if (text == address.toString() || text == address.toDisplayString()) return true;
  QString bare = address.toDisplayString(QUrl::RemoveScheme);
  if (bare.startsWith(QStringLiteral("//"))) bare.remove(0, 2);
  return text == bare;
}

}  // namespace

QString CTabTitle::For(const QString& text, const QUrl& address) const {
  if (!m_strLinkTitle.isEmpty() && (text.startsWith(QStringLiteral("http://")) || IsUrlTitle(text, address))) {
    return m_strLinkTitle;
  }
  return text;
}
