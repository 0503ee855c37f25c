#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The words a reader types to narrow the tree, matched against an article's title and source.
// Texts are code page 932 bytes. Both sides are compared in a normal form, one code per
// character (a lead byte and its trail byte make one), so that a word never matches across the
// two bytes of a character: ASCII letters fold to lower case, and the full-width letters and
// digits fold to their ASCII forms; everything else (Japanese text included) compares as it is.
// Words are separated by half-width or full-width spaces; an article matches when each word is
// found in its title or in its source.
class CTreeFilter {
 public:
  CTreeFilter() = default;
  explicit CTreeFilter(std::string_view typed);

  bool IsEmpty() const { return m_words.empty(); }
  bool Matches(std::string_view title, std::string_view source) const;
  // The bytes the filter was made from.
  const std::string& Typed() const { return m_typed; }

  using Text = std::vector<std::uint16_t>;
  // `bytes` in the normal form, appended to `out` after it is emptied.
  static void Normalise(std::string_view bytes, Text& out);

 private:
  std::string m_typed;
  std::vector<Text> m_words;
  // Reused for each article, so that matching rarely allocates. Matches is const but not
  // reentrant: one filter serves one build.
  mutable Text m_title;
  mutable Text m_source;
};

// What a build of the tree takes besides the view: the filter, the order, and whether only the
// unread articles are shown (with the builder's read look-up; without one every article is unread).
struct CTreeBuildOptions {
  CTreeFilter filter;
  bool newestFirst = false;
  bool unreadOnly = false;
};
