#pragma once

#include <QByteArray>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QString;
class QUrl;

// Splits a header block ("Name:value" lines separated by LF) into name and value pairs, bytes
// as they stand. Lines without a colon are left out.
std::vector<std::pair<std::string, std::string>> ParseHeaderBlock(const std::string& block);

// The value of the last line named `name` (exact case) in `block`; empty when there is none.
std::string HeaderValue(const std::string& block, const std::string& name);

// What a navigation to `target` that the program starts itself can carry of the Referer
// `configured`. The engine fails a request whose referrer is more than the request's referrer
// policy leaves of it, and such a navigation has the engine's default policy: the whole address
// to a page of the same origin, the origin alone (scheme, host, port, "/") to another origin,
// nothing from https to a page that is not https. Fragment and user name are never sent. A
// value that is not an http or https address, and a target that is not one, give nothing.
QByteArray UsableReferrer(const QString& configured, const QUrl& target);

// Puts the configured Referer of its tab on the navigations that the tab starts itself (typed
// addresses, the start page, articles, opened files, and the links the tab reloads as its own):
// the engine's own referrer stays on everything else (frames, images, scripts, the page's own
// navigations, back and forward), so nothing configured goes to a page's third parties. The
// User-Agent is the profile's (SetConfiguredUserAgent), not a header of this.
class CRequestHeaderInterceptor final : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CRequestHeaderInterceptor)

 public:
  // Gives the tab's header block ("Referer:" and "User-Agent:" lines).
  using HeaderSource = std::function<std::string()>;
  CRequestHeaderInterceptor(HeaderSource source, QObject* parent);
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  HeaderSource m_source;
};
