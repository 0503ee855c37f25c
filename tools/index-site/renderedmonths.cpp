/*
 * Looks a month up, renders it on a miss and keeps the result while the byte limit allows.
 */
#include "tools/index-site/renderedmonths.h"

#include "tools/index-site/conditional.h"

namespace marvik::site {

std::shared_ptr<const RenderedMonth> CRenderedMonths::Get(SiteMonth month, int revision, const Render& render) {
  const Key key{month.year * 12 + month.month - 1, revision};
  {
    std::lock_guard lock(m_mutex);
    if (const auto it = m_pages.find(key); it != m_pages.end()) return it->second;
  }
  std::optional<std::string> body = render();
  if (!body) return nullptr;
  auto page = std::make_shared<RenderedMonth>();
  // The tag must be taken before the body is moved away.
  page->etag = EntityTag(*body);
  page->body = std::move(*body);
  std::lock_guard lock(m_mutex);
  // Another thread may have stored this key meanwhile; using its page avoids counting the bytes
  // twice.
  if (const auto it = m_pages.find(key); it != m_pages.end()) return it->second;
  if (m_nBytes + page->body.size() <= kMaxBytes) {
    m_nBytes += page->body.size();
    m_pages.emplace(key, page);
  }
  return page;
}

}  // namespace marvik::site
