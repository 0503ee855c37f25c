#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Walking code page 932 (Shift-JIS) text by characters. A lead byte (0x81 to 0x9F, 0xE0 to 0xFC)
// forms one character with the byte that follows it, whatever that byte is; a lead byte that is
// the last byte of a text is a character by itself, as is every other byte. Positions and
// lengths are in bytes.
namespace marvik::engine {

constexpr bool IsLeadByte(unsigned char b) {
  // Flipping bit 5 moves both ranges next to each other, to 0xA1-0xBF and 0xC0-0xDC.
  return static_cast<unsigned char>((b ^ 0x20) - 0xA1) < 0x3C;
}

// Space, TAB, LF, VT, FF and CR. All are single-byte characters.
constexpr bool IsAsciiSpace(unsigned char b) {
  return b == ' ' || (b >= '\t' && b <= '\r');
}

// True when `pos` starts a character of `text`, given that `from` (at most `pos`) starts one.
// Looks back only to the nearest byte that is not a lead byte: the character holding that byte
// ends with it, and the lead bytes after it pair up from there. This keeps repeated searches
// linear, because the previous match or candidate stops the look-back.
inline bool IsCharStart(std::string_view text, size_t pos, size_t from = 0) {
  size_t start = pos;
  while (start > from && IsLeadByte(static_cast<unsigned char>(text[start - 1]))) --start;
  return (pos - start) % 2 == 0;
}

// The character starts of 64 bytes of text, one bit per byte, from `leads`, the bits of the bytes
// that are lead bytes, and `carry`, 1 when the first byte is the second byte of a character;
// sets `carry` for the 64 bytes that follow. A run of lead bytes begins on a character, and its
// characters pair the bytes from there: the second bytes lie at odd distances from the run's
// start, up to the byte just past the run. Adding a run's lowest bit to the run clears it and
// sets the bit past it, so (runs + start) ^ runs covers the run and that byte.
inline std::uint64_t CharStarts(std::uint64_t leads, std::uint64_t& carry) {
  constexpr std::uint64_t kEven = 0x5555555555555555;
  const std::uint64_t runs = leads & ~carry;
  const std::uint64_t runStarts = runs & ~(runs << 1);
  std::uint64_t evenSum = 0;
  std::uint64_t oddSum = 0;
  __builtin_add_overflow(runs, runStarts & kEven, &evenSum);
  // Only a run that starts at an odd position can have a second byte past bit 63.
  const bool oddOut = __builtin_add_overflow(runs, runStarts & ~kEven, &oddSum);
  const std::uint64_t seconds = ((evenSum ^ runs) & ~kEven) | ((oddSum ^ runs) & kEven) | carry;
  carry = oddOut ? 1 : 0;
  return ~seconds;
}

// Position of the first byte `c` at or after `from` (at most the text's size), whether or not
// it starts a character, or npos. The classifier searches short lines many times over: done
// here in blocks of 16 bytes, such a search costs less than the call of a library search.
inline size_t FindByte(std::string_view text, char c, size_t from) {
#if defined(__SSE2__)
  constexpr size_t kBlock = 16;
  const __m128i needle = _mm_set1_epi8(c);
  const auto hits = [&](size_t at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle)));
  };
  size_t pos = from;
  for (; text.size() - pos >= kBlock; pos += kBlock) {
    if (const std::uint32_t bits = hits(pos); bits != 0) return pos + static_cast<size_t>(std::countr_zero(bits));
  }
  if (pos == text.size()) return std::string_view::npos;
  if (text.size() >= kBlock) {
    // The last 16 bytes of the text, without those before `pos`.
    const size_t last = text.size() - kBlock;
    const std::uint32_t bits = hits(last) >> (pos - last);
    return bits != 0 ? pos + static_cast<size_t>(std::countr_zero(bits)) : std::string_view::npos;
  }
  for (; pos < text.size(); ++pos) {
    if (text[pos] == c) return pos;
  }
  return std::string_view::npos;
#else
  return text.find(c, from);
#endif
}

// True when a byte `first` at or after `from` is followed by a byte `a`, `b` or `c`, whether or
// not either starts a character. A quick test that a tag cannot be in a text: one pass over it,
// 16 pairs of bytes at a time.
inline bool HoldsPair(std::string_view text, size_t from, char first, char a, char b, char c) {
  const size_t size = text.size();
  if (size < 2 || from >= size - 1) return false;
  size_t pos = from;  // the pairs start at positions below size - 1
#if defined(__SSE2__)
  const auto pairs = [&](size_t at) {
    const auto load = [&](size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)); };
    const __m128i firsts = load(at);
    const __m128i seconds = load(at + 1);
    const __m128i matches = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(seconds, _mm_set1_epi8(a)), _mm_cmpeq_epi8(seconds, _mm_set1_epi8(b))),
        _mm_cmpeq_epi8(seconds, _mm_set1_epi8(c)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(firsts, _mm_set1_epi8(first)), matches)));
  };
  constexpr size_t kBlock = 16;
  for (; size - pos >= kBlock + 1; pos += kBlock) {
    if (pairs(pos) != 0) return true;
  }
  if (size >= kBlock + 1) {
    // The last 16 pairs of the text, without those before `pos`.
    const size_t last = size - kBlock - 1;
    return (pairs(last) >> (pos - last)) != 0;
  }
#endif
  for (; pos + 1 < size; ++pos) {
    const char second = text[pos + 1];
    if (text[pos] == first && (second == a || second == b || second == c)) return true;
  }
  return false;
}

// Position of the first byte `c` at or after `from` that starts a character, or npos; `from`
// must start a character.
inline size_t Find(std::string_view text, char c, size_t from = 0) {
  if (from > text.size()) return std::string_view::npos;
  for (size_t pos = FindByte(text, c, from); pos != std::string_view::npos;
       pos = FindByte(text, c, pos + 1)) {
    if (IsCharStart(text, pos, from)) return pos;
  }
  return std::string_view::npos;
}

// Length in bytes of the character that starts at `pos`.
inline size_t CharLength(std::string_view text, size_t pos) {
  return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// True when the bytes of `text` at `pos` (at most its size) begin with `pattern`.
inline bool HasAt(std::string_view text, size_t pos, std::string_view pattern) {
  // The patterns are constants: with the size known, the compiler compares whole words.
  return text.size() - pos >= pattern.size() && std::memcmp(text.data() + pos, pattern.data(), pattern.size()) == 0;
}

// Position of the first occurrence of `pattern` (not empty) in `text` at or after `from` that
// starts on a character, or npos; `from` must start a character. A pattern made of whole
// characters that starts on a character also ends on one, so a match never splits a character.
inline size_t Find(std::string_view text, std::string_view pattern, size_t from = 0) {
  for (size_t pos = Find(text, pattern[0], from); pos != std::string_view::npos;
       pos = Find(text, pattern[0], pos + CharLength(text, pos))) {
    if (HasAt(text, pos, pattern)) return pos;
  }
  return std::string_view::npos;
}

inline bool Contains(std::string_view text, std::string_view pattern) {
  return Find(text, pattern) != std::string_view::npos;
}

// The full-width space U+3000.
inline constexpr std::string_view kFullWidthSpace = "\x81\x40";

// Matching against the condensed form of a text, the text with every full-width space removed
// and, with `foldCase`, ASCII letters lower-cased, without building that form. Positions are in
// the original text. `pattern` is ASCII, and lower-case when folding.
//
// End of `pattern` matched at `pos` (a character start) in the condensed text, full-width spaces
// being skipped before each pattern character; npos when it does not match there.
inline size_t MatchCondensed(std::string_view text, size_t pos, std::string_view pattern,
                             bool foldCase) {
  // The pattern's own bytes at `pos` match at once: it holds no full-width space to skip and
  // is already lower-case. This is how the index site writes its tags.
  if (HasAt(text, pos, pattern)) return pos + pattern.size();
  for (const char expected : pattern) {
    while (pos + 1 < text.size() && text[pos] == kFullWidthSpace[0] &&
           text[pos + 1] == kFullWidthSpace[1]) {
      pos += kFullWidthSpace.size();
    }
    if (pos >= text.size()) return std::string_view::npos;
    char c = text[pos];
    if (foldCase && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // A lead byte is never ASCII, so a double-byte character cannot match here.
    if (c != expected) return std::string_view::npos;
    ++pos;
  }
  return pos;
}

// Where a match lies in the original text: [begin, end).
struct Span {
  size_t begin;
  size_t end;
};

// `text` without ASCII white space at either end. At the end a white-space byte is removed only
// when it is a character of its own, never when it is the second byte of a double-byte one.
inline std::string_view Trim(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && IsAsciiSpace(static_cast<unsigned char>(text[begin]))) ++begin;
  size_t end = text.size();
  while (end > begin && IsAsciiSpace(static_cast<unsigned char>(text[end - 1])) &&
         IsCharStart(text, end - 1, begin)) {
    --end;
  }
  return text.substr(begin, end - begin);
}

// Length of the longest start of `text` that has at most `limit` bytes (limit > 0) and ends on a
// character boundary.
inline size_t CutLength(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  return IsCharStart(text, limit) ? limit : limit - 1;
}

}  // namespace marvik::engine
