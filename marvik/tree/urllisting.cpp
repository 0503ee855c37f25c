/*
 * Stores addresses as 64-bit hashes and looks them up by binary search over the sorted part that
 * the last Seal() recorded, so hashes appended since then go unseen until the next Seal().
 */
#include "marvik/tree/urllisting.h"

#include <algorithm>

void CUrlListing::Seal() {
  std::sort(m_hashes.begin(), m_hashes.end());
  // std::unique drops only neighbouring repeats, so the sort has to come first.
  m_hashes.erase(std::unique(m_hashes.begin(), m_hashes.end()), m_hashes.end());
  m_hashes.shrink_to_fit();
  m_nSealed = m_hashes.size();
}

bool CUrlListing::Contains(std::string_view url) const {
  const auto end = m_hashes.begin() + static_cast<std::ptrdiff_t>(m_nSealed);
  return std::binary_search(m_hashes.begin(), end, HashOf(url));
}

// FNV-1a: 64 bits wherever it runs (std::hash is as wide as size_t).
std::uint64_t CUrlListing::HashOf(std::string_view url) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : url) {
    // The cast keeps a byte of 0x80 or more from sign-extending into the upper bits where char is
    // signed.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}
