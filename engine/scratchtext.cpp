#include "scratchtext.h"

#include "sjis.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace marvik::engine {

void CScratchText::Clear(size_t capacity) {
  // Room for the last 16-byte store of AppendCondensed past the text.
  Reserve(capacity + kStoreSlack);
  m_nSize = 0;
}

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The eight single-byte characters in `word` (all below 0x80) with their ASCII capitals made
// small: a capital is a byte of at least 'A' and at most 'Z', told apart in all lanes at once
// by the high bit of the byte plus a bias (no lane carries into the next below 0x80).
std::uint64_t LowerAscii(std::uint64_t word) {
  const std::uint64_t atLeastA = word + kEveryByte * (0x80 - 'A');
  const std::uint64_t aboveZ = word + kEveryByte * (0x80 - 'Z' - 1);
  const std::uint64_t capitals = atLeastA & ~aboveZ & kHighBits;
  return word | (capitals >> 2);  // 0x80 >> 2 is the case bit 0x20
}

// Condenses the characters that start before `stop` (at most `end`), the last of which may end
// past `stop`; returns where the next character starts. `source` starts a character.
const unsigned char* CondenseChars(const unsigned char* source, const unsigned char* stop,
                                   const unsigned char* end, char*& target, bool lowerCase) {
  while (source < stop) {
    // Eight single-byte characters at once: no byte is a lead byte (all are below 0x80), so
    // none belongs to a double-byte character or a full-width space.
    if (stop - source >= 8) {
      std::uint64_t word;
      std::memcpy(&word, source, sizeof word);
      if ((word & kHighBits) == 0) {
        if (lowerCase) word = LowerAscii(word);
        std::memcpy(target, &word, sizeof word);
        source += 8;
        target += 8;
        continue;
      }
    }
    const unsigned char b = *source;
    if (IsLeadByte(b) && source + 1 < end) {
      // A double-byte character, copied unchanged unless it is the full-width space.
      const unsigned char trail = source[1];
      if (b != static_cast<unsigned char>(kFullWidthSpace[0]) ||
          trail != static_cast<unsigned char>(kFullWidthSpace[1])) {
        target[0] = static_cast<char>(b);
        target[1] = static_cast<char>(trail);
        target += 2;
      }
      source += 2;
    } else {
      const bool capital = lowerCase && static_cast<unsigned char>(b - 'A') < 26;
      *target++ = static_cast<char>(capital ? b + ('a' - 'A') : b);
      ++source;
    }
  }
  return source;
}

#if defined(__SSE2__)
// Per byte of a block, the bit of `bits` at its position, as 0xFF or 0.
__m128i ExpandBits(unsigned bits) {
  __m128i spread = _mm_cvtsi32_si128(static_cast<int>(bits));
  spread = _mm_unpacklo_epi8(spread, spread);
  spread = _mm_unpacklo_epi16(spread, spread);
  spread = _mm_unpacklo_epi32(spread, spread);  // bits 0-7 in bytes 0-7, bits 8-15 in 8-15
  const __m128i select = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201));
  return _mm_cmpeq_epi8(_mm_and_si128(spread, select), select);
}

// One bit per byte of `bytes`: set when the byte lies in [low, low + count).
unsigned InRange(__m128i bytes, unsigned char low, unsigned char count) {
  const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(low)));
  const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(static_cast<char>(count - 1))), shifted);
  return static_cast<unsigned>(_mm_movemask_epi8(below));
}

// Condenses the `count` bytes of a block of the text, `bytes` (any past `count` are NULs),
// unless a full-width space must be taken out: then returns -1 and writes nothing. `carry` is
// 1 when byte 0 is the second byte of a character, and is set for the block after; without a
// full-width space each byte stays where it is, lower-cased when it is a capital that starts a
// character, whatever character it belongs to. `written` (0 or 1) bytes of the block are in
// the output already: the second byte that a walk over the block before took with its
// character. The 16 bytes are stored from there back, writing that byte again unchanged, so
// that the store's place does not wait for where the block before ended. Returns the bytes
// added past `target`; `nextIsSecond` tells that the byte after the block is 0x40.
int CondenseBlock(__m128i bytes, unsigned count, bool nextIsSecond, std::uint64_t& carry, unsigned written,
                  char* target, bool lowerCase) {
  // As IsLeadByte: flipping bit 5 puts both lead ranges side by side, 0xA1 to 0xDC.
  const unsigned leads = InRange(_mm_xor_si128(bytes, _mm_set1_epi8(0x20)), 0xA1, 0x3C);
  // Over 64 bits, of which the block fills 16: bit 16 tells whether the next block begins with
  // a second byte.
  std::uint64_t carryIn = carry;
  const std::uint64_t allStarts = CharStarts(leads, carryIn);
  const auto starts = static_cast<unsigned>(allStarts) & 0xFFFF;
  const auto byteBits = [&](char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
  };
  // A 0x81 that starts a character is a lead byte, and U+3000 when 0x40 follows it.
  const unsigned seconds = (byteBits(kFullWidthSpace[1]) >> 1) | (nextIsSecond ? 0x8000 : 0);
  if ((byteBits(kFullWidthSpace[0]) & starts & seconds) != 0) return -1;
  // Without branches on the bytes, which no predictor guesses: the case bit is set on every
  // capital that starts a character.
  __m128i condensed = bytes;
  if (lowerCase) {
    const unsigned capitals = InRange(bytes, 'A', 26) & starts;
    condensed = _mm_or_si128(bytes, _mm_and_si128(ExpandBits(capitals), _mm_set1_epi8('a' - 'A')));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(target - written), condensed);
  carry = (~allStarts >> 16) & 1;
  return static_cast<int>(count - written);
}

// The last `count` (below 16) bytes before `end`, which has at least 16 bytes of the text
// before it, padded with NULs: the last 16 bytes shifted down, without branching on `count`.
__m128i LoadLast(const unsigned char* end, size_t count) {
  std::uint64_t low;
  std::uint64_t high;
  std::memcpy(&low, end - 16, sizeof low);
  std::memcpy(&high, end - 8, sizeof high);
  const unsigned __int128 bytes = ((static_cast<unsigned __int128>(high) << 64) | low) >> (8 * (16 - count));
  return _mm_set_epi64x(static_cast<long long>(bytes >> 64), static_cast<long long>(bytes));
}

// The `count` (below 16) bytes at `source`, padded with NULs, read in pieces of fixed size and
// put together in registers (a vector read of bytes just stored would wait for the stores).
__m128i LoadShort(const unsigned char* source, size_t count) {
  const auto piece = [&](size_t at, auto size) {
    typename decltype(size)::value_type bits;
    std::memcpy(&bits, source + at, sizeof bits);
    return std::uint64_t{bits};
  };
  using Eight = std::integral_constant<std::uint64_t, 8>;
  using Four = std::integral_constant<std::uint32_t, 4>;
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  if (count >= 8) {
    low = piece(0, Eight{});
    // Bytes 8 to count - 1: the last eight, without those that `low` holds.
    if (count > 8) high = piece(count - 8, Eight{}) >> (8 * (16 - count));
  } else if (count >= 4) {
    low = piece(0, Four{}) | piece(count - 4, Four{}) << (8 * (count - 4));
  } else {
    for (size_t i = 0; i < count; ++i) low |= std::uint64_t{source[i]} << (8 * i);
  }
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}
#endif

}  // namespace

void CScratchText::AppendCondensed(std::string_view text, bool lowerCase) {
  const auto* source = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = source + text.size();
  char* target = m_pData + m_nSize;
  // The index site indents its titles with a full-width space.
  while (end - source >= 2 && source[0] == static_cast<unsigned char>(kFullWidthSpace[0]) &&
         source[1] == static_cast<unsigned char>(kFullWidthSpace[1])) {
    source += 2;
  }
  // Blocks of 16 bytes and then the rest. Each block's store, of 16 bytes however few are
  // text, fits the room Clear leaves. A block with a full-width space in it is walked by
  // characters.
#if defined(__SSE2__)
  std::uint64_t carry = 0;
  unsigned written = 0;
  bool dropped = false;
  for (; source < end; source += 16) {
    const auto left = static_cast<size_t>(end - source);
    const unsigned count = left >= 16 ? 16 : static_cast<unsigned>(left);
    const __m128i bytes = count == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(source))
                          : text.size() >= 16 ? LoadLast(end, count)
                                              : LoadShort(source, count);
    const bool nextIsSecond = left > 16 && source[16] == static_cast<unsigned char>(kFullWidthSpace[1]);
    const int added = dropped ? -1 : CondenseBlock(bytes, count, nextIsSecond, carry, written, target, lowerCase);
    if (added >= 0) {
      target += added;
      written = 0;
    } else {
      // The walk starts at the block's first character, after the second byte of the one
      // before, which is written here unless the walk before took it.
      if (carry != 0 && written == 0 && !dropped) *target++ = static_cast<char>(*source);
      const unsigned char* next = CondenseChars(source + carry, source + count, end, target, lowerCase);
      carry = static_cast<std::uint64_t>(next - (source + count));
      // The walk's last character ends in the next block; a full-width space was dropped, so
      // that block's first byte is not in the output, and its store could not write it again.
      dropped = carry != 0 && source[count - 1] == static_cast<unsigned char>(kFullWidthSpace[0]) &&
                source[count] == static_cast<unsigned char>(kFullWidthSpace[1]);
      written = dropped ? 0 : static_cast<unsigned>(carry);
    }
  }
#else
  CondenseChars(source, end, end, target, lowerCase);
#endif
  m_nSize = static_cast<size_t>(target - m_pData);
}

void CScratchText::RemoveAll(std::string_view pattern) {
  // Compacts in place. Searching never looks before `read`, and every byte from `read` on is
  // still the original, because the kept pieces move only to lower addresses.
  const std::string_view text = View();
  size_t match = Find(text, pattern);
  if (match == std::string_view::npos) return;
  size_t write = match;
  size_t read = match + pattern.size();
  while ((match = Find(text, pattern, read)) != std::string_view::npos) {
    std::memmove(m_pData + write, m_pData + read, match - read);
    write += match - read;
    read = match + pattern.size();
  }
  std::memmove(m_pData + write, m_pData + read, m_nSize - read);
  m_nSize = write + (m_nSize - read);
}

void CScratchText::Reserve(size_t size) {
  if (size <= kInlineSize) {
    m_pData = m_inline;
    return;
  }
  if (m_nHeapSize < size) {
    m_pHeap = std::make_unique_for_overwrite<char[]>(size);
    m_nHeapSize = size;
  }
  m_pData = m_pHeap.get();
}

void CScratchText::DropPrefix(size_t count) {
  m_pData += count;
  m_nSize -= count;
}

}  // namespace marvik::engine
