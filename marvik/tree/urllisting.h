#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The addresses a load listed, kept as 64-bit hashes in one sorted array: 8 bytes an article
// instead of a string and a hash node each (over 100 bytes), so that a listing of a million
// archive articles stays small. Two addresses with the same hash count as one; with 64 bits the
// chance that a new address is taken for a listed one is about n / 2^64, 1 in 10^13 for a
// million addresses.
class CUrlListing {
 public:
  // Adds an address; Contains() sees it after the next Seal().
  void Add(std::string_view url) { m_hashes.push_back(HashOf(url)); }
  void Reserve(size_t count) { m_hashes.reserve(count); }
  // Sorts the addresses added and drops repeats.
  void Seal();
  bool Contains(std::string_view url) const;
  void Clear() {
    m_hashes = {};
    m_nSealed = 0;
  }

 private:
  static std::uint64_t HashOf(std::string_view url);

  std::vector<std::uint64_t> m_hashes;  // sorted up to m_nSealed
  size_t m_nSealed = 0;
};
