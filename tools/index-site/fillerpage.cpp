/*
 * Builds an index page block by block from two running counters: the block number picks the
 * heading's date and the sources, and the article id runs on across blocks. Head() changes
 * nothing, while each NextBlock() moves both counters on, so the blocks come out in one fixed
 * order for a given month and title maker.
 */
#include "tools/index-site/fillerpage.h"

#include <cstdio>

#include "tools/index-site/pagetext.h"
#include "tools/index-site/titlemaker.h"

namespace marvik::site {
namespace {

constexpr int kSourcesPerBlock = 4;
constexpr int kArticlesPerSource = 5;

}  // namespace

CFillerPage::CFillerPage(const CTitleMaker& titles, std::string baseUrl, SiteMonth month)
    : m_titles(titles), m_baseUrl(std::move(baseUrl)), m_month(month) {}

std::string CFillerPage::Head() const { return PageHead("Orvantis"); }

std::string CFillerPage::NextBlock() {
  // Days count down from the 28th and wrap; minutes step on, so headings rarely repeat.
  const int day = 28 - static_cast<int>(m_block % 28);
  // Block 30 gives day 28 - 2 = 26 and 210 minutes, which the heading shows as 0330. As 7 and 1440
  // share no factor, a time of day returns only after 1440 blocks.
  const int minutes = static_cast<int>((m_block * 7) % (24 * 60));
  char heading[64];
  std::snprintf(heading, sizeof heading, "<a name=%02d%02d%02d><h1>%04d%02d-%02d%02d%02d</h1>\n", day,
                minutes / 60, minutes % 60, m_month.year, m_month.month, day, minutes / 60, minutes % 60);
  std::string block = heading;
  const auto& sources = m_titles.SourceNames();
  for (int s = 0; s < kSourcesPerBlock; ++s) {
    // Each block starts one source further along and wraps at the end of the list. The list must
    // not be empty, since its size is the divisor.
    const size_t source = static_cast<size_t>((m_block + s) % static_cast<long long>(sources.size()));
    block += "<a href=\"" + m_baseUrl + "sites/" + std::to_string(source) + "/\" class=\"s\">" +
             sources[source] + "</a><br>\n";
    for (int a = 0; a < kArticlesPerSource; ++a) {
      const std::string url = m_baseUrl + "articles/" + std::to_string(m_nextId) + ".html";
      block += "\x81\x40" + m_titles.Numbered(m_nextId) + "<br>\n";
      block += "<a href=\"" + url + "\">" + url + "</a><br><br>\n";
      ++m_nextId;
    }
  }
  ++m_block;
  return block;
}

}  // namespace marvik::site
