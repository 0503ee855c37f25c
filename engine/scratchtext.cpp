#include "scratchtext.h"

#include "sjis.h"

#include <cstdint>
#include <cstring>

namespace marvik::engine {

void CScratchText::Clear(size_t capacity) {
  Reserve(capacity);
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

}  // namespace

void CScratchText::AppendCondensed(std::string_view text, bool lowerCase) {
  const auto* source = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = source + text.size();
  char* target = m_pData + m_nSize;
  while (source < end) {
    // Eight single-byte characters at once: no byte is a lead byte (all are below 0x80), so
    // none belongs to a double-byte character or a full-width space.
    if (end - source >= 8) {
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
