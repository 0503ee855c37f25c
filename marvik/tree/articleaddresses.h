#pragma once

#include <cstdint>
#include <string_view>
#include <vector>
#include <string>

// The addresses of the articles that one build of the tree walked, by their place in the walk
// (the loader's order), with an index by address. Filled once, then only read: the shown tree
// and the builds after it share one across threads.
class CArticleAddresses final {
 public:
  // Copies the first `places` addresses of `other`.
  void AssignPrefix(const CArticleAddresses& other, int places);
  void Append(std::string_view url);
  // Makes the index by address; called once the list is complete.
  void Seal();

  int Size() const { return static_cast<int>(m_ends.size()); }
  std::string_view At(int place) const {
    const std::uint32_t begin = place == 0 ? 0 : m_ends[place - 1];
    return {m_text.data() + begin, m_ends[place] - begin};
  }
  // Calls `visit(place)` for each place whose address is `url` (several articles may share one).
  template <class Visit>
  void ForEachPlace(std::string_view url, const Visit& visit) const {
    if (m_slots.empty()) return;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Hash(url) & mask; m_slots[i] >= 0; i = (i + 1) & mask) {
      if (At(m_slots[i]) == url) visit(m_slots[i]);
    }
  }

 private:
  static std::uint64_t Hash(std::string_view url);

  std::string m_text;                // the addresses back to back
  std::vector<std::uint32_t> m_ends;  // where each place's address ends in m_text
  // The index: places (-1: empty) by hash with linear probing, a power of two in size, at most
  // half full. It holds no hashes: it serves the marks, not the builds, and stays small.
  std::vector<std::int32_t> m_slots;
};
