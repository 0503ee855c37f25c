#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A set of addresses laid out for fast look-ups from a build of the tree: an open-addressing
// table of 64-bit hashes (linear probing), each slot pointing at its address in one text
// buffer, so that a look-up costs one probe in a compact table and, on a hash hit, one
// comparison of the whole address. Not thread-safe: the state database shares a table with
// the builds only while nobody changes it.
class CReadTable final {
 public:
  static std::uint64_t Hash(std::string_view url);

  bool Contains(std::string_view url) const;
  // True when the set changed.
  bool Insert(std::string_view url);
  bool Erase(std::string_view url);
  size_t Size() const { return m_nSize; }

 private:
  struct Slot {
    std::uint64_t hash = 0;  // 0: empty
    std::uint32_t at = 0;    // the address in m_text
    std::uint32_t size = 0;
  };
  size_t Find(std::string_view url, std::uint64_t hash) const;  // the slot, or kNone
  void Grow();
  void Place(const Slot& slot);
  void Compact();
  std::string_view TextOf(const Slot& slot) const { return {m_text.data() + slot.at, slot.size}; }

  static constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<Slot> m_slots;  // a power of two in size, at most half full
  std::string m_text;         // the addresses back to back; erased ones stay until compacted
  size_t m_nSize = 0;
  size_t m_nGarbage = 0;      // bytes of erased addresses in m_text
};
