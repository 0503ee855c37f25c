#pragma once

#include <string>
#include <string_view>

namespace marvik::site {

// Pieces shared by every generated HTML page. All texts are code page 932 bytes; LF line ends.

// Escapes &, <, > and " for HTML text and attribute values. Safe on code page 932 bytes: no
// second byte of a double-byte character is one of these.
std::string HtmlEscape(std::string_view text);

// "<html>", "<head>", the charset line, "<title>" with `titleCp932` (escaped) unless
// `withTitle` is false, "</head>", "<body>", each on its own line.
std::string PageHead(std::string_view titleCp932, bool withTitle = true);

// "</body>" and "</html>".
std::string PageFoot();

// The Content-Type every HTML page is served with.
inline constexpr const char* kHtmlContentType = "text/html; charset=Shift_JIS";

}  // namespace marvik::site
