#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace marvik::engine {

// A private copy of a line that a classifier test rewrites in place. Copies that fit the inline
// storage cost no allocation; a longer one takes a heap block, which later copies reuse.
// The content is code page 932 text; every edit keeps whole characters.
class CScratchText final {
 public:
  CScratchText() = default;
  CScratchText(const CScratchText&) = delete;
  CScratchText& operator=(const CScratchText&) = delete;

  // Empties the content, with room for `capacity` bytes of appended text.
  void Clear(size_t capacity);
  // Appends `text` without its full-width spaces and, with `lowerCase`, with ASCII capitals made
  // small; double-byte characters, trail bytes included, are copied unchanged. `text` must be
  // whole characters and fit in the room left by Clear.
  void AppendCondensed(std::string_view text, bool lowerCase);
  void AssignCondensed(std::string_view text, bool lowerCase) {
    Clear(text.size());
    AppendCondensed(text, lowerCase);
  }
  // Valid until the next Clear or AssignCondensed.
  std::string_view View() const { return {m_pData, m_nSize}; }

  // Deletes each occurrence of `pattern` (whole characters) that starts on a character,
  // scanning left to right; occurrences do not overlap and one pass is made.
  void RemoveAll(std::string_view pattern);
  // Drops the first `count` bytes; `count` must end on a character boundary.
  void DropPrefix(size_t count);

 private:
  static constexpr size_t kInlineSize = 2048;
  static constexpr size_t kStoreSlack = 16;

  // Points m_pData at storage for at least `size` bytes.
  void Reserve(size_t size);

  char m_inline[kInlineSize];
  std::unique_ptr<char[]> m_pHeap;
  size_t m_nHeapSize = 0;
  char* m_pData = m_inline;
  size_t m_nSize = 0;
};

}  // namespace marvik::engine
