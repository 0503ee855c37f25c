/*
 * Answers whether an address hash is marked, from a sorted array and two sets of changes laid over
 * it. Insert and Erase leave the array alone: m_added holds hashes it lacks, m_erased those in it
 * that no longer count.
 */
#include "marvik/state/readtable.h"

#include <algorithm>
#include <utility>

namespace {

std::uint64_t LoadLittleEndian(const unsigned char* bytes, size_t count) {
  std::uint64_t word = 0;
  for (size_t i = 0; i < count; ++i) word |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return word;
}

// Roughly one directory entry per 16 hashes, so that a look-up searches two cache lines; the
// directory stays within 256 KB.
int ShiftFor(size_t count) {
  // 1000 hashes give 6 bits (64 * 16 = 1024) and a shift of 58; up to 16 hashes give 0 bits and a
  // shift of 64.
  int bits = 0;
  while (bits < 16 && (size_t{1} << bits) * 16 < count) ++bits;
  return 64 - bits;
}

}  // namespace

// The state file stores these values, so changing a constant or step here would leave the stored
// hashes matching no address.
std::uint64_t CReadTable::Hash(std::string_view url) {
  constexpr std::uint64_t kMultiplier = 0xc6a4a7935bd1e995ULL;
  constexpr int kShift = 47;
  constexpr std::uint64_t kSeed = 0x6d61726b73ULL;
  const auto* bytes = reinterpret_cast<const unsigned char*>(url.data());
  const size_t size = url.size();
  std::uint64_t hash = kSeed ^ (size * kMultiplier);
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word = LoadLittleEndian(bytes + at, 8);
    word *= kMultiplier;
    word ^= word >> kShift;
    word *= kMultiplier;
    hash ^= word;
    hash *= kMultiplier;
  }
  if (at < size) {
    hash ^= LoadLittleEndian(bytes + at, size - at);
    hash *= kMultiplier;
  }
  hash ^= hash >> kShift;
  hash *= kMultiplier;
  hash ^= hash >> kShift;
  return hash;
}

CReadTable::CReadTable(std::vector<std::uint64_t> sorted) : m_base(std::move(sorted)) {
  // Drops only neighbouring duplicates, so the input must already be ascending; the binary search
  // relies on that too.
  m_base.erase(std::unique(m_base.begin(), m_base.end()), m_base.end());
  Index();
}

void CReadTable::Index() {
  m_shift = ShiftFor(m_base.size());
  // Shifting a 64-bit value by 64 is undefined, so that case is handled apart as a single entry.
  const size_t entries = m_shift == 64 ? 1 : size_t{1} << (64 - m_shift);
  m_directory.assign(entries + 1, 0);
  // m_directory[d] ends up as the first index whose hash's entry is d or more.
  size_t at = 0;
  for (size_t d = 0; d < entries; ++d) {
    m_directory[d] = static_cast<std::uint32_t>(at);
    while (at < m_base.size() && (m_shift == 64 ? 0 : m_base[at] >> m_shift) == d) ++at;
  }
  // The extra closing entry lets InBase read d + 1 for the last range.
  m_directory[entries] = static_cast<std::uint32_t>(m_base.size());
}

bool CReadTable::InBase(std::uint64_t hash) const {
  if (m_base.empty()) return false;
  const size_t d = m_shift == 64 ? 0 : hash >> m_shift;
  const auto first = m_base.begin() + m_directory[d];
  const auto last = m_base.begin() + m_directory[d + 1];
  return std::binary_search(first, last, hash);
}

bool CReadTable::Contains(std::uint64_t hash) const {
  // Checked first, because an erased hash is still found in the array.
  if (!m_erased.empty() && m_erased.count(hash) != 0) return false;
  if (InBase(hash)) return true;
  return !m_added.empty() && m_added.count(hash) != 0;
}

bool CReadTable::Insert(std::uint64_t hash) {
  if (InBase(hash)) {
    // A hash of the array is new only if it had been erased; lifting the erasure brings it back.
    if (m_erased.erase(hash) == 0) return false;
  } else if (!m_added.insert(hash).second) {
    return false;
  }
  return true;
}

bool CReadTable::Erase(std::uint64_t hash) {
  if (InBase(hash)) {
    if (!m_erased.insert(hash).second) return false;
  } else if (m_added.erase(hash) == 0) {
    return false;
  }
  return true;
}

