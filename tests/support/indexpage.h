#pragma once

#include <string>

// The lines of an index page as the site writes them: code page 932 bytes, LF after each line
// (a test that needs CR LF converts the whole page). A page is these lines added together.
namespace marvik::test::indexpage {

// The full-width space that starts a title line.
inline const std::string kFullWidthSpace = "\x81\x40";

// A heading line for the date key "YYYYMM-DDhhmm"; the anchor is the site's usual one.
std::string Heading(const std::string& key, const std::string& anchor = "221504");
// A source line: the site's name, linked.
std::string Source(const std::string& name);
// A title line.
std::string Title(const std::string& text);
// The article's address line, which ends the article.
std::string Url(const std::string& url);
// One article: its title line and its address line.
std::string Entry(const std::string& title, const std::string& url);

}  // namespace marvik::test::indexpage
