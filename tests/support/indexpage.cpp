/*
 * Builds the lines of an index page by plain concatenation. Nothing is escaped or converted here,
 * so callers pass text that is already in the page's encoding and fit for HTML.
 */
#include "tests/support/indexpage.h"

namespace marvik::test::indexpage {

std::string Heading(const std::string& key, const std::string& anchor) {
  return "<a name=" + anchor + "><h1>" + key + "</h1>\n";
}

std::string Source(const std::string& name) { return "<a href=\"http://s/\" class=\"s\">" + name + "</a><br>\n"; }

std::string Title(const std::string& text) { return kFullWidthSpace + text + "<br>\n"; }

std::string Url(const std::string& url) { return "<a href=\"" + url + "\">" + url + "</a><br><br>\n"; }

std::string Entry(const std::string& title, const std::string& url) { return Title(title) + Url(url); }

}  // namespace marvik::test::indexpage
