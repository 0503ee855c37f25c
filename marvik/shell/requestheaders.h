#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Splits a header block ("Name:value" lines separated by LF) into name and value pairs, bytes
// as they stand. Lines without a colon are left out.
std::vector<std::pair<std::string, std::string>> ParseHeaderBlock(const std::string& block);

// Puts the header block of its tab on every page navigation of that tab (the top-level page
// and its frames), so that a form's data and a frame's place survive. A header whose value is
// empty is not sent: the engine's own value (or none) stays.
class CRequestHeaderInterceptor final : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CRequestHeaderInterceptor)

 public:
  using HeaderSource = std::function<std::string()>;
  CRequestHeaderInterceptor(HeaderSource source, QObject* parent);
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  HeaderSource m_source;
};
