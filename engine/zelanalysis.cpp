#include "zelanalysis.h"

#include "scratchtext.h"
#include "sjis.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

// The classifier runs four tests on a line in a fixed order; the first that accepts decides the
// kind and the text. Each test sees the line unchanged: one that rewrites it (trimming, removals,
// lower-casing) does so on its own copy, and only after cheap checks on the line itself show that
// it can still accept. Every search, removal and case change works on whole code page 932
// characters (see sjis.h).

namespace marvik::engine {
namespace {

using std::string_view;
constexpr size_t npos = string_view::npos;

// Size of the caller's output buffer, terminating NUL included.
constexpr size_t kOutputSize = 1024;

constexpr bool kFoldCase = true;
constexpr string_view kAnchorStart = R"(<a href=")";
constexpr string_view kAnchorEnd = "</a><br><br>";

// This one heading line is classified as if it were empty.
constexpr string_view kIgnoredLine = "<a name=111517><h1>200208-111517</h1>";

// The text a test accepted, a view into the line or into the test's scratch copy; nullopt when
// the test rejects the line.
using Accepted = std::optional<string_view>;

// The line without ASCII white space at its ends, and the position of its first "<" in it (or
// npos). Trimming takes no "<", so the line's first "<", at `firstOpen`, is the trimmed text's.
struct Trimmed {
  string_view text;
  size_t firstOpen;
};

Trimmed TrimLine(string_view line, size_t firstOpen) {
  const string_view text = Trim(line);
  const auto offset = static_cast<size_t>(text.data() - line.data());
  return {text, firstOpen == npos ? npos : firstOpen - offset};
}

// A quick look at the two bytes after the "<" at `pos`: false when they show that the
// condensed, lower-cased line does not hold `pattern` (ASCII, lower-case, at least 3 bytes,
// beginning with "<") there. A full-width space among them leaves the answer to MatchCondensed.
bool MayOpen(string_view line, size_t pos, string_view pattern) {
  for (size_t i = 1; i < 3; ++i) {
    if (pos + i >= line.size()) return false;
    char c = line[pos + i];
    if (c == kFullWidthSpace[0]) return true;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != pattern[i]) return false;
  }
  return true;
}

// A date heading: the text between the first "<h1>" and the first "</h1>" of the line
// lower-cased, trimmed and without full-width spaces; empty when "</h1>" comes first.
Accepted HeadingText(string_view line, size_t firstOpen, CScratchText& scratch) {
  // An opening tag needs a "<" followed by "h" or a full-width space; most lines have none.
  if (firstOpen == npos || !HoldsPair(line, firstOpen, '<', 'h', 'H', kFullWidthSpace[0])) return std::nullopt;
  // The tags are looked for in the condensed line, in one pass over its "<", so that only the
  // text between them is copied. Trimming is left out: it never reaches a tag or the text
  // between the tags.
  std::optional<Span> open;
  std::optional<Span> close;
  for (size_t pos = firstOpen; pos != npos && !(open && close); pos = Find(line, '<', pos + 1)) {
    // Most tags ("<a", "<br>", "</a>") are told apart by the two bytes after "<".
    if (!open && MayOpen(line, pos, "<h1>")) {
      const size_t end = MatchCondensed(line, pos, "<h1>", kFoldCase);
      if (end != npos) open = Span{pos, end};
    }
    if (!close && MayOpen(line, pos, "</h1>")) {
      const size_t end = MatchCondensed(line, pos, "</h1>", kFoldCase);
      if (end != npos) close = Span{pos, end};
    }
  }
  if (!open || !close) return std::nullopt;
  if (close->begin < open->end) return string_view{};
  scratch.AssignCondensed(line.substr(open->end, close->begin - open->end), kFoldCase);
  return scratch.View();
}

// True when a "<" of the line, the first at `firstOpen`, is followed by "a".
bool OpensAnchor(string_view line, size_t firstOpen) {
  for (size_t pos = firstOpen; pos != npos; pos = Find(line, '<', pos + 1)) {
    if (HasAt(line, pos, "<a")) return true;
  }
  return false;
}

// True when the line holds `class="s"` starting on a character. It is looked for by its "=",
// which the index site's lines hold fewer of than of its first letter.
bool HoldsSourceClass(string_view line) {
  constexpr string_view kClass = R"(class="s")";
  constexpr size_t kEqualsAt = 5;
  static_assert(kClass[kEqualsAt] == '=');
  if (line.size() < kClass.size()) return false;
  for (size_t pos = FindByte(line, '=', kEqualsAt); pos != npos; pos = FindByte(line, '=', pos + 1)) {
    // A match is made of single-byte characters, so only its first byte can be the second
    // byte of a character.
    if (HasAt(line, pos - kEqualsAt, kClass) && IsCharStart(line, pos - kEqualsAt)) return true;
  }
  return false;
}

// A source name, from the unchanged line: the anchor text of a line with "<a" and class="s";
// otherwise, unless the line begins with "<" or a full-width space, everything before its
// first "<". Empty lines are therefore accepted.
Accepted SourceText(string_view line, size_t firstOpen) {
  if (OpensAnchor(line, firstOpen) && HoldsSourceClass(line)) {
    const size_t gt = Find(line, '>');
    if (gt == npos) return string_view{};
    const size_t lt = Find(line, '<', gt + 1);
    if (lt == npos) return string_view{};
    return line.substr(gt + 1, lt - gt - 1);
  }
  if (line.starts_with(kFullWidthSpace) || line.starts_with('<')) return std::nullopt;
  return line.substr(0, firstOpen);
}

// The URL test's text before the cut: `trimmed` without full-width spaces; an anchor line
// (`isAnchor`: it holds `<a href="` once full-width spaces are removed) loses everything up to
// its first ">" and every "</a><br><br>". A view into `trimmed` when no bytes need to be taken
// out of its middle (no full-width space, "</a><br><br>" at most once and only at the end, as on
// the index site's URL lines); otherwise built in `scratch`. `withoutLessThan` tells that the
// text is known to hold no "<", as when "</a><br><br>" is its first "<".
struct UrlCandidateText {
  string_view text;
  bool withoutLessThan = false;
};

UrlCandidateText UrlCandidate(string_view trimmed, bool isAnchor, CScratchText& scratch) {
  if (!Contains(trimmed, kFullWidthSpace)) {
    if (!isAnchor) return {trimmed};
    string_view text = trimmed;
    const size_t gt = Find(text, '>');
    if (gt != npos) text.remove_prefix(gt + 1);
    const size_t lt = Find(text, '<');
    const size_t closing = lt == npos || HasAt(text, lt, kAnchorEnd) ? lt : Find(text, kAnchorEnd, lt + 1);
    if (closing == npos || closing + kAnchorEnd.size() == text.size()) {
      return {text.substr(0, closing), closing == lt};
    }
  }
  scratch.AssignCondensed(trimmed, !kFoldCase);
  if (isAnchor) {
    const size_t gt = Find(scratch.View(), '>');
    if (gt != npos) scratch.DropPrefix(gt + 1);
    scratch.RemoveAll(kAnchorEnd);
  }
  return {scratch.View()};
}

// True when the condensed `trimmed` holds `<a href="`; its first "<" is at `firstOpen`.
bool HoldsAnchorStart(string_view trimmed, size_t firstOpen) {
  for (size_t pos = firstOpen; pos != npos; pos = Find(trimmed, '<', pos + 1)) {
    if (MatchCondensed(trimmed, pos, kAnchorStart, !kFoldCase) != npos) return true;
  }
  return false;
}

// An article address: the URL test's text, when it begins with "http://", cut at its first "<",
// else at its first blank. The address is thus the anchor's text, not its href.
Accepted UrlText(const Trimmed& trimmedLine, CScratchText& scratch) {
  const auto [trimmed, firstOpen] = trimmedLine;
  const bool isAnchor = HoldsAnchorStart(trimmed, firstOpen);
  // Without an anchor the text is the condensed line itself; most lines fail here, uncopied.
  if (!isAnchor && MatchCondensed(trimmed, 0, "http://", !kFoldCase) == npos) return std::nullopt;
  const auto [text, withoutLessThan] = UrlCandidate(trimmed, isAnchor, scratch);
  if (!text.starts_with("http://")) return std::nullopt;
  size_t end = withoutLessThan ? npos : Find(text, '<');
  if (end == npos) end = Find(text, ' ');
  return text.substr(0, end);
}

// An article title: the line trimmed, without full-width spaces, lower-cased and without
// "<br>". Rejected when that is empty, still holds a "<", or would pass as an address.
Accepted TitleText(const Trimmed& trimmedLine, CScratchText& scratch) {
  // One pass over the "<" of the trimmed line builds the text: each must open a "<br>" once the
  // line is condensed and lower-cased, and is dropped with it; any other "<" would survive the
  // removal (occurrences of "<br>" cannot overlap, so all are removed) and rejects the line.
  // The pieces between are condensed and lower-cased, which touch different characters.
  const auto [trimmed, firstOpen] = trimmedLine;
  scratch.Clear(trimmed.size());
  size_t copied = 0;
  for (size_t pos = firstOpen; pos != npos; pos = Find(trimmed, '<', copied)) {
    const size_t end = MatchCondensed(trimmed, pos, "<br>", kFoldCase);
    if (end == npos) return std::nullopt;
    scratch.AppendCondensed(trimmed.substr(copied, pos - copied), kFoldCase);
    copied = end;
  }
  // Nothing is left after a title's closing "<br>".
  if (copied < trimmed.size()) scratch.AppendCondensed(trimmed.substr(copied), kFoldCase);
  const string_view text = scratch.View();
  if (text.empty()) return std::nullopt;
  // The URL test on this text: with no "<" and no full-width space left it finds no anchor, so
  // it accepts exactly when the trimmed text begins with "http://".
  if (Trim(text).starts_with("http://")) return std::nullopt;
  return text;
}

// Copies `count` bytes in pieces of fixed size, the last two of a size overlapping. A plain
// memcpy of a length known to be below 1024 is expanded by the compiler into a string move
// instruction, whose start-up costs more than the copy of a short text.
void CopyShort(char* to, const char* from, size_t count) {
  const auto piece = [&](size_t at, auto size) { std::memcpy(to + at, from + at, size); };
  if (count >= 16) {
    for (size_t at = 0; at + 16 < count; at += 16) piece(at, std::integral_constant<size_t, 16>{});
    piece(count - 16, std::integral_constant<size_t, 16>{});
  } else if (count >= 8) {
    piece(0, std::integral_constant<size_t, 8>{});
    piece(count - 8, std::integral_constant<size_t, 8>{});
  } else if (count >= 4) {
    piece(0, std::integral_constant<size_t, 4>{});
    piece(count - 4, std::integral_constant<size_t, 4>{});
  } else if (count > 0) {
    to[0] = from[0];
    to[count / 2] = from[count / 2];
    to[count - 1] = from[count - 1];
  }
}

// Copies `text` and a NUL into the caller's buffer, cut to fit without splitting a character.
void WriteOutput(string_view text, char* out) {
  const size_t length = CutLength(text, kOutputSize - 1);
  CopyShort(out, text.data(), length);
  out[length] = '\0';
}

}  // namespace
}  // namespace marvik::engine

extern "C" int ZelAnalysis(const char* line, char* out) {
  using namespace marvik::engine;
  try {
    string_view text = line;
    if (text == kIgnoredLine) text = {};

    CScratchText scratch;
    LineKind kind = LineKind::None;
    Accepted found;
    // Every test begins at the line's first "<", found once for all four.
    const size_t firstOpen = Find(text, '<');
    if ((found = HeadingText(text, firstOpen, scratch))) {
      kind = LineKind::Heading;
    } else if ((found = SourceText(text, firstOpen))) {
      kind = LineKind::Source;
    } else if (const Trimmed trimmed = TrimLine(text, firstOpen);  // for both tests that trim
               (found = TitleText(trimmed, scratch))) {
      kind = LineKind::Title;
    } else if ((found = UrlText(trimmed, scratch))) {
      kind = LineKind::Url;
    }
    WriteOutput(found.value_or(string_view{}), out);
    return static_cast<int>(kind);
  } catch (...) {
    // Only the copy of a very long line can fail (out of memory). No exception may cross this
    // C interface, so such a line counts as carrying nothing.
    out[0] = '\0';
    return static_cast<int>(LineKind::None);
  }
}
