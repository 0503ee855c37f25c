#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "tools/index-site/sitegenerator.h"

namespace marvik::site {

// An archive month as rendered once: its body and the entity tag of that body.
struct RenderedMonth {
  std::string body;
  std::string etag;
};

// The archive months the site has rendered, kept so that a month asked for again is answered
// as a server of static pages answers it, without building the page and hashing it anew. A
// month is kept per revision, so a changed month is rendered again. Safe on every connection
// thread; rendering runs outside the lock, so two threads asking for the same new month may
// both render it (the first one kept wins). Pages stop being kept once kMaxBytes are held.
class CRenderedMonths final {
 public:
  static constexpr size_t kMaxBytes = size_t{1} << 30;
  // Renders a month's body, or none when the month has no page.
  using Render = std::function<std::optional<std::string>()>;

  // The kept page of `month` at `revision`, or the one `render` makes (kept when there is
  // room); none when the month has no page.
  std::shared_ptr<const RenderedMonth> Get(SiteMonth month, int revision, const Render& render);

 private:
  using Key = std::pair<int, int>;  // year * 12 + month - 1, revision
  std::mutex m_mutex;
  std::map<Key, std::shared_ptr<const RenderedMonth>> m_pages;
  size_t m_nBytes = 0;
};

}  // namespace marvik::site
