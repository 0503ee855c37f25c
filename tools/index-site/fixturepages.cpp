/*
 * Builds a fixed page whose word counts come from the header's constants, so changing a constant
 * changes the page with it.
 */
#include "tools/index-site/fixturepages.h"

#include "marvik/platform/codepage.h"
#include "tools/index-site/pagetext.h"

namespace marvik::site {
namespace {

std::string BrowsingPage() {
  std::string html = PageHead("Browsing fixture");
  // The first link is large enough to be hit blind, from outside the program, in any window.
  html += "<a id=\"headers\" href=\"/headers\" style=\"display:block;font-size:40px;height:40vh\">Request headers link</a>\n";
  html += "<a id=\"start\" href=\"/start.html\" style=\"display:block;font-size:40px;height:80px\">Start page link</a>\n";
  html += "<button id=\"full\" onclick=\"document.documentElement.requestFullscreen()\">Full screen</button>\n";
  html += "<p>";
  for (int i = 0; i < kFixtureMarkerCount; ++i) {
    // Capitals go to even positions below 2 * 5 = 10, that is 0, 2, 4, 6 and 8, which leaves 7 of
    // the 12 words in lower case. A larger capital count needs enough even positions within the
    // total.
    html += i % 2 == 0 && i < 2 * kFixtureMarkerCapitalCount ? "Marker " : "marker ";
    html += "text ";
  }
  html += "</p>\n<p>";
  // The page is declared as Shift_JIS, so this UTF-8 text has to be converted before it is added.
  for (int i = 0; i < kFixtureJapaneseCount; ++i) html += marvik::Utf8ToCp932("本文の検索語、");
  html += "</p>\n";
  return html + PageFoot();
}

}  // namespace

std::optional<std::string> FixturePage(std::string_view path) {
  if (path == "/browsing.html") return BrowsingPage();
  return std::nullopt;
}

}  // namespace marvik::site
