/*
 * Decides whether a request carries the tab's configured Referer, and how much of it.
 * interceptRequest lets only main-frame, typed navigations without an initiator through, takes the
 * value from the header block with HeaderValue, decodes it from CP932 and has UsableReferrer cut
 * it to what the target may receive. An empty result at either step leaves the request as it was.
 * The block is fetched through m_source for each such navigation, so nothing is cached here.
 */
#include "marvik/shell/page/requestheaders.h"

#include "marvik/res/qcodepage.h"

#include <QString>
#include <QUrl>

namespace {

bool IsHttp(const QUrl& url) {
  const QString scheme = url.scheme();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool IsSameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host(QUrl::FullyEncoded) == b.host(QUrl::FullyEncoded) &&
         a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// The engine cuts a longer referrer down to its origin.
constexpr qsizetype kLongestReferrer = 4096;

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseHeaderBlock(const std::string& block) {
  std::vector<std::pair<std::string, std::string>> headers;
  size_t start = 0;
  // The last line needs no LF: end becomes the block's size, and start one past it ends the loop.
  // After a closing LF one empty line is read, which has no colon and drops out.
  while (start <= block.size()) {
    size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    const std::string line = block.substr(start, end - start);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) headers.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    start = end + 1;
  }
  return headers;
}

std::string HeaderValue(const std::string& block, const std::string& name) {
  std::string value;
  for (const auto& [key, text] : ParseHeaderBlock(block)) {
    if (key == name) value = text;
  }
  return value;
}

QByteArray UsableReferrer(const QString& configured, const QUrl& target) {
  QUrl referrer(configured.trimmed(), QUrl::StrictMode);
  if (!referrer.isValid() || !IsHttp(referrer) || referrer.host().isEmpty() || !IsHttp(target)) return {};
  if (referrer.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")) return {};
  referrer.setUserInfo(QString());
  referrer.setFragment(QString());
  if (referrer.path().isEmpty()) referrer.setPath(QStringLiteral("/"));
  const QByteArray whole = referrer.toEncoded();
  if (IsSameOrigin(referrer, target) && whole.size() <= kLongestReferrer) return whole;
  QUrl origin;
  origin.setScheme(referrer.scheme());
  origin.setHost(referrer.host(QUrl::FullyEncoded));
  // port() is -1 when the address names none, and setPort takes -1 as no port.
  origin.setPort(referrer.port());
  origin.setPath(QStringLiteral("/"));
  return origin.toEncoded();
}

CRequestHeaderInterceptor::CRequestHeaderInterceptor(HeaderSource source, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), m_source(std::move(source)) {}

// A navigation the program starts has no initiator and counts as typed; only it has the
// default referrer policy that UsableReferrer meets (a page's navigations carry the page's).
void CRequestHeaderInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
      info.navigationType() != QWebEngineUrlRequestInfo::NavigationTypeTyped || !info.initiator().isEmpty()) {
    return;
  }
  const std::string configured = HeaderValue(m_source(), "Referer");
  if (configured.empty()) return;
  const QByteArray referrer = UsableReferrer(res::FromCp932(configured), info.requestUrl());
  if (!referrer.isEmpty()) info.setHttpHeader(QByteArrayLiteral("Referer"), referrer);
}
