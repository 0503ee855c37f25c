#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class CBrowserPage;
class CStateDatabase;

// The pop-up rule of one tab: a page may open windows by itself (without a click or key press of
// the user) only when its site is allowed in the state database; windows opened by the user's own
// click open as before. The browser engine blocks the others; a small script of ours in every
// frame reports each window.open that came back empty without a user action, so that the tab
// knows and the status bar can offer to allow the site.
class CPopupBlocker final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CPopupBlocker)

 public:
  static constexpr const char* kBlockedText = "ポップアップをブロックしました";

  // Follows `page` (the parent); `state` may be null (no site is allowed). `blocked` runs when
  // the page shown blocks its first window.
  CPopupBlocker(CBrowserPage* page, CStateDatabase* state, std::function<void()> blocked);

  // Whether the page shown has had a window blocked.
  bool HasBlocked() const { return m_bBlocked; }
  // Whether the site of the page shown can be allowed (it has a host and there is a database).
  bool CanAllow() const;
  bool IsAllowed() const;
  // Allows or forbids the site of the page shown and loads the page again under the new rule.
  void SetAllowed(bool allowed);

 private:
  void Apply(const QUrl& url);
  bool HandleConsoleMessage(const QString& message);
  bool IsAllowed(const QString& host) const;

  CBrowserPage* m_pPage;
  CStateDatabase* m_pState;
  std::function<void()> m_blocked;
  bool m_bBlocked = false;
};
