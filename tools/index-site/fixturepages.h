#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marvik::site {

// Fixed pages for the browser's own tests, beside the generated site.
//
// "/browsing.html", titled "Browsing fixture": a paragraph with the word "Marker" 5 times and
// "marker" 7 times (12 matches ignoring case), and two large block links at the top of the
// page, "#headers" to /headers (40 % of the window's height) and "#start" to /start.html (80
// pixels), then a button "#full" that asks for full screen, and a paragraph with "検索語" 3 times.
inline constexpr int kFixtureMarkerCount = 12;
inline constexpr int kFixtureMarkerCapitalCount = 5;
inline constexpr int kFixtureJapaneseCount = 3;

// The page at `path`, or none when `path` is not a fixture page.
std::optional<std::string> FixturePage(std::string_view path);

}  // namespace marvik::site
