#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// For the titles that came more than once, how many "0"s after each are known to be taken,
// keyed by the number of the article whose title it is. A flat table with open addressing, at
// most half full: a look-up is one probe into 8-byte entries, and no entry is allocated alone.
class CZerosTaken {
 public:
  // The count noted for `holder` (0 when none is), to be read and set; valid until the next
  // call.
  std::uint32_t& operator[](std::int32_t holder) {
    if ((m_nUsed + 1) * 2 > m_entries.size()) Grow();
    Entry& entry = Place(m_entries, holder);
    if (entry.holder < 0) {
      entry.holder = holder;
      ++m_nUsed;
    }
    return entry.zeros;
  }
  void clear() {
    std::vector<Entry>().swap(m_entries);
    m_nUsed = 0;
  }

 private:
  struct Entry {
    std::int32_t holder = -1;  // -1: free
    std::uint32_t zeros = 0;
  };

  // The entry of `holder` in `entries`, or the free one where it goes.
  static Entry& Place(std::vector<Entry>& entries, std::int32_t holder) {
    const size_t mask = entries.size() - 1;
    // Article numbers are dense: the multiply spreads neighbours over the table.
    size_t i = (static_cast<std::uint32_t>(holder) * std::uint64_t{0x9e3779b97f4a7c15} >> 32) & mask;
    while (entries[i].holder >= 0 && entries[i].holder != holder) i = (i + 1) & mask;
    return entries[i];
  }
  void Grow() {
    std::vector<Entry> entries(m_entries.empty() ? 64 : m_entries.size() * 2);
    for (const Entry& entry : m_entries) {
      if (entry.holder >= 0) Place(entries, entry.holder) = entry;
    }
    m_entries.swap(entries);
  }

  std::vector<Entry> m_entries;  // its size a power of two
  size_t m_nUsed = 0;
};
