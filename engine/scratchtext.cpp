#include "scratchtext.h"

#include "sjis.h"

#include <cstring>

namespace marvik::engine {

void CScratchText::Clear(size_t capacity) {
  Reserve(capacity);
  m_nSize = 0;
}

void CScratchText::AppendCondensed(std::string_view text, bool lowerCase) {
  const auto* source = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = source + text.size();
  char* target = m_pData + m_nSize;
  while (source < end) {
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
