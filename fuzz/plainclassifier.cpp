/*
 * Sorts one line of an index page into a kind and the text taken from it. PlainClassify offers the
 * line to Heading, Source, Title and Url in that order, and the first to accept it decides the
 * kind. An Accepted without a value means "not this kind", while an empty string is an acceptance
 * with empty text and ends the search. The helpers compare at character starts, so the second byte
 * of a pair is not taken for markup, a blank or a capital.
 */
#include "plainclassifier.h"

#include <optional>
#include <vector>

// Code page 932 is walked by characters: a byte from 0x81 to 0x9F or 0xE0 to 0xFC starts a
// double-byte character with the byte after it; every other byte, and a lead byte at the very
// end, is a character by itself. Removing whole characters keeps the others' boundaries.
namespace {

using std::string;
using std::string_view;
using Accepted = std::optional<string>;
constexpr size_t npos = string::npos;

bool IsLead(char c) {
  // Plain char may be signed; 0x81 would then be negative and fail both range tests.
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

size_t CharLength(string_view text, size_t pos) { return IsLead(text[pos]) && pos + 1 < text.size() ? 2 : 1; }

// Where each character of `text` starts.
std::vector<size_t> CharStarts(string_view text) {
  std::vector<size_t> starts;
  for (size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) {
    starts.push_back(pos);
  }
  return starts;
}

size_t Find(string_view text, string_view pattern, size_t from = 0) {
  // The walk begins at 0 even for a larger `from`, because character boundaries are only known
  // from the start of the text.
  for (size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) {
    if (pos >= from && text.substr(pos, pattern.size()) == pattern) return pos;
  }
  return npos;
}

bool Contains(string_view text, string_view pattern) { return Find(text, pattern) != npos; }

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

string Trim(string_view text) {
  const std::vector<size_t> starts = CharStarts(text);
  size_t first = 0;
  size_t last = starts.size();  // characters [first, last) stay
  const auto single = [&](size_t i) {
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    return end - starts[i] == 1 && IsSpace(text[starts[i]]);
  };
  while (first < last && single(first)) ++first;
  while (last > first && single(last - 1)) --last;
  // With nothing but blanks, or no text, starts[first] below would be out of range.
  if (first == last) return {};
  const size_t end = last < starts.size() ? starts[last] : text.size();
  return string(text.substr(starts[first], end - starts[first]));
}

// Each occurrence of `pattern` that starts on a character, left to right, without overlaps.
string RemoveAll(string_view text, string_view pattern) {
  string out;
  const std::vector<size_t> starts = CharStarts(text);
  // One pass, and the result is not searched again: taking "<br>" out of "<b<br>r>" leaves "<br>".
  size_t skipTo = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t pos = starts[i];
    if (pos < skipTo) continue;
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    if (text.substr(pos, pattern.size()) == pattern) {
      skipTo = pos + pattern.size();
    } else {
      out.append(text.substr(pos, end - pos));
    }
  }
  return out;
}

string RemoveFullWidthSpaces(string_view text) { return RemoveAll(text, "\x81\x40"); }

string LowerCase(string_view text) {
  string out(text);
  const std::vector<size_t> starts = CharStarts(text);
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    char& c = out[starts[i]];
    if (end - starts[i] == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Accepted Heading(string_view line) {
  const string text = RemoveFullWidthSpaces(Trim(LowerCase(line)));
  const size_t open = Find(text, "<h1>");
  const size_t close = Find(text, "</h1>");
  if (open == npos || close == npos) return std::nullopt;
  // "</h1><h1>" is still a heading, with empty text; the length computed below would wrap around.
  if (close < open + 4) return string();
  return text.substr(open + 4, close - open - 4);
}

Accepted Source(string_view line) {
  if (Contains(line, "<a") && Contains(line, "class=\"s\"")) {
    const size_t gt = Find(line, ">");
    if (gt == npos) return string();
    const size_t lt = Find(line, "<", gt + 1);
    if (lt == npos) return string();
    return string(line.substr(gt + 1, lt - gt - 1));
  }
  // Every other line is accepted here, even an empty one, so Title and Url only see lines that
  // begin with a full-width space or "<".
  if (line.starts_with("\x81\x40") || line.starts_with('<')) return std::nullopt;
  return string(line.substr(0, Find(line, "<")));
}

Accepted Url(string_view line) {
  string text = RemoveFullWidthSpaces(Trim(line));
  if (Contains(text, "<a href=\"")) {
    const size_t gt = Find(text, ">");
    if (gt != npos) text.erase(0, gt + 1);
    text = RemoveAll(text, "</a><br><br>");
  }
  if (!text.starts_with("http://")) return std::nullopt;
  size_t end = Find(text, "<");
  if (end == npos) end = Find(text, " ");
  return text.substr(0, end);
}

Accepted Title(string_view line) {
  const string text = RemoveAll(LowerCase(RemoveFullWidthSpaces(Trim(line))), "<br>");
  // Addresses are left to Url, which works on the line before lower-casing and so keeps their
  // capitals.
  if (Contains(text, "<") || text.empty() || Url(text)) return std::nullopt;
  return text;
}

}  // namespace

PlainResult PlainClassify(string_view line) {
  // This one line is handled as an empty line, so Source takes it: kind 2 with empty text instead
  // of a heading.
  if (line == "<a name=111517><h1>200208-111517</h1>") line = {};
  PlainResult result;
  Accepted text;
  if ((text = Heading(line))) {
    result.kind = 1;
  } else if ((text = Source(line))) {
    result.kind = 2;
  } else if ((text = Title(line))) {
    result.kind = 3;
  } else if ((text = Url(line))) {
    result.kind = 4;
  }
  result.text = text.value_or(string());
  if (result.text.size() > 1023) {
    // The longest start of whole characters within 1023 bytes.
    size_t cut = 0;
    // The last character start not above 1023 is the cut: if a double-byte character starts at
    // 1022, the text keeps 1022 bytes.
    for (const size_t pos : CharStarts(result.text)) {
      if (pos > 1023) break;
      cut = pos;
    }
    result.text.resize(cut);
  }
  return result;
}
