#pragma once

#include <QString>

class QUrl;

// The title that a tab shows for its page: the page's own, except that while a link title is set
// (the title of the link that opened a page in the tab), a title that is only the page's address
// gives way to it. The link title is never cleared, so it also titles later pages of the tab
// whose title is still their address.
class CTabTitle final {
 public:
  void SetLinkTitle(const QString& title) { m_strLinkTitle = title; }
  const QString& LinkTitle() const { return m_strLinkTitle; }
  // The tab's title while the page at `address` is titled `text`.
  QString For(const QString& text, const QUrl& address) const;

 private:
  QString m_strLinkTitle;
};
