#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

// The read marks in memory, as a set of the addresses' 64-bit hashes: one sorted array, as the
// file's buckets hold them, with a directory by the hashes' top bits, and beside it the hashes
// added and erased since. Filling it at a start is a copy; a look-up is one directory entry and a
// short search among its neighbours. The changes stay beside the array for the rest of the run
// (a run marks hundreds, the array holds years): merging them in would copy the whole array on
// the thread that marks, and the next start reads them in the array anyway.
//
// Only the hash of an address is kept, so two addresses sharing one 64-bit hash look alike: that
// is the one way a mark could show on the wrong article. Over a million marks and a million
// articles looked up the odds are about 1 in 2 * 10^7 (10^12 pairs over 2^64 values).
//
// Not thread-safe: the state database shares a table with the builds only while nobody changes it.
class CReadTable final {
 public:
  // The hash the state file stores: fixed for all time, whatever the standard library's own
  // hash does (MurmurHash64A over the address's bytes, read as little-endian words).
  static std::uint64_t Hash(std::string_view url);

  CReadTable() = default;
  // The hashes of `sorted`, in ascending order (duplicates are kept once).
  explicit CReadTable(std::vector<std::uint64_t> sorted);

  bool Contains(std::uint64_t hash) const;
  bool Contains(std::string_view url) const { return Contains(Hash(url)); }
  // True when the set changed.
  bool Insert(std::uint64_t hash);
  bool Erase(std::uint64_t hash);
  size_t Size() const { return m_base.size() + m_added.size() - m_erased.size(); }

 private:
  bool InBase(std::uint64_t hash) const;
  void Index();  // m_directory for m_base

  std::vector<std::uint64_t> m_base;         // ascending, distinct
  std::vector<std::uint32_t> m_directory;    // m_base's range for each value of the top bits
  int m_shift = 64;                          // hash >> m_shift is its directory entry
  std::unordered_set<std::uint64_t> m_added;   // none of them in m_base
  std::unordered_set<std::uint64_t> m_erased;  // all of them in m_base
};
