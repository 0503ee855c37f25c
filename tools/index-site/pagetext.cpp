/*
 * Supplies the fixed frame of a page: PageHead(), then the content, then PageFoot().
 */
#include "tools/index-site/pagetext.h"

namespace marvik::site {

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The result goes to a second string, so the ampersand that begins an escape is not escaped
  // again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string PageHead(std::string_view titleCp932, bool withTitle) {
  std::string head = "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n";
  // Without a title the element is left out altogether, not written empty.
  if (withTitle) head += "<title>" + HtmlEscape(titleCp932) + "</title>\n";
  return head + "</head>\n<body>\n";
}

std::string PageFoot() { return "</body>\n</html>\n"; }

}  // namespace marvik::site
