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
  struct Slot {
    std::uint64_t hash = 0;  // 0: empty
    std::uint32_t at = 0;    // the address in the text it belongs to
    std::uint32_t size = 0;
  };

 public:
  static std::uint64_t Hash(std::string_view url);

  bool Contains(std::string_view url) const;
  // True when the set changed.
  bool Insert(std::string_view url);
  bool Erase(std::string_view url);
  size_t Size() const { return m_nSize; }

  // Addresses gathered for a table, in the order added, each hashed as it comes: batches
  // gathered on several threads at once make one table with FillDistinct.
  class CBatch final {
   public:
    // Room for `count` addresses of `bytes` in all, so that a large batch is not copied as it grows.
    void Reserve(size_t count, size_t bytes);
    void Add(std::string_view url);
    size_t Size() const { return m_slots.size(); }
    std::string_view At(size_t i) const { return {m_text.data() + m_slots[i].at, m_slots[i].size}; }
    // Keeps the first `count` addresses.
    void Truncate(size_t count);

   private:
    friend class CReadTable;
    std::string m_text;
    std::vector<Slot> m_slots;
  };
  // Replaces the contents with the addresses of `batches`, which must all be distinct (the rows
  // of a primary key): they are stored without a look-up each, the table is sized once for all
  // of them (with room for an eighth more), and its slots are fetched ahead of their writes. Loads
  // a million addresses several times faster than Insert one by one.
  void FillDistinct(std::vector<CBatch> batches);

 private:
  size_t Find(std::string_view url, std::uint64_t hash) const;  // the slot, or kNone
  void Grow();
  void Place(const Slot& slot);
  // Places `slots`, whose texts start at `textBase` in m_text, into m_slots (large enough for
  // them), fetching the slots a few places ahead.
  void PlaceAll(const std::vector<Slot>& slots, std::uint32_t textBase);
  void Compact();
  std::string_view TextOf(const Slot& slot) const { return {m_text.data() + slot.at, slot.size}; }

  static constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<Slot> m_slots;  // a power of two in size, at most half full
  std::string m_text;         // the addresses back to back; erased ones stay until compacted
  size_t m_nSize = 0;
  size_t m_nGarbage = 0;      // bytes of erased addresses in m_text
};
