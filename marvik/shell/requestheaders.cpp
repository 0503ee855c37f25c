/*
 * Splits a text block into headers and sets them on main-frame and sub-frame requests, asking the
 * source afresh for each one.
 */
#include "marvik/shell/requestheaders.h"

#include <QByteArray>

std::vector<std::pair<std::string, std::string>> ParseHeaderBlock(const std::string& block) {
  std::vector<std::pair<std::string, std::string>> headers;
  size_t start = 0;
  // A block ending in LF gives one last empty line, which adds nothing; start then becomes size +
  // 1 and ends the loop.
  while (start <= block.size()) {
    size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    const std::string line = block.substr(start, end - start);
    const size_t colon = line.find(':');
    // Only the first colon splits: "A:b:c" gives "A" and "b:c". Spaces around it are kept.
    if (colon != std::string::npos) headers.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    start = end + 1;
  }
  return headers;
}

CRequestHeaderInterceptor::CRequestHeaderInterceptor(HeaderSource source, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), m_source(std::move(source)) {}

void CRequestHeaderInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
  const auto type = info.resourceType();
  if (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
      type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame) {
    return;
  }
  for (const auto& [name, value] : ParseHeaderBlock(m_source())) {
    if (value.empty()) continue;
    info.setHttpHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
}
