/*
 * Packs article addresses into one string and, once the list is complete, builds a hash table that
 * finds places by address.
 */
#include "marvik/tree/articleaddresses.h"

#include <functional>

std::uint64_t CArticleAddresses::Hash(std::string_view url) { return std::hash<std::string_view>{}(url); }

void CArticleAddresses::AssignPrefix(const CArticleAddresses& other, int places) {
  m_ends.assign(other.m_ends.begin(), other.m_ends.begin() + places);
  m_text.assign(other.m_text, 0, places == 0 ? 0 : other.m_ends[places - 1]);
  // The old index names places of the replaced list; look-ups find nothing until Seal.
  m_slots.clear();
}

void CArticleAddresses::Append(std::string_view url) {
  m_text.append(url);
  m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
}

void CArticleAddresses::Seal() {
  // Nine places need 18 slots and get 32, so a probe always meets an empty one.
  size_t size = 16;
  while (size < m_ends.size() * 2) size *= 2;
  m_slots.assign(size, -1);
  const size_t mask = size - 1;
  for (int place = 0; place < Size(); ++place) {
    size_t i = Hash(At(place)) & mask;
    while (m_slots[i] >= 0) i = (i + 1) & mask;
    m_slots[i] = place;
  }
  m_text.shrink_to_fit();
  m_ends.shrink_to_fit();
}
