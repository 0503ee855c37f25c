#include "marvik/index/articleindex.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Whether `stored` is `title` followed by `zeros` "0"s.
bool IsKey(std::string_view stored, std::string_view title, size_t zeros) {
  return stored.size() == title.size() + zeros && stored.starts_with(title) &&
         stored.find_first_not_of('0', title.size()) == std::string_view::npos;
}

}  // namespace

std::uint64_t CArticleIndex::StemHashOf(std::string_view title, size_t& zeros) {
  size_t end = title.size();
  while (end > 0 && title[end - 1] == '0') --end;
  zeros = title.size() - end;
  return std::hash<std::string_view>{}(title.substr(0, end));
}

std::uint32_t CArticleIndex::MixHash(std::uint64_t stem, size_t zeros) {
  // Each "0" moves the hash by an odd constant; the multiply spreads the sum over the bits a
  // slot number takes.
  std::uint64_t hash = stem + static_cast<std::uint64_t>(zeros) * 0x9e3779b97f4a7c15ULL;
  hash ^= hash >> 32;
  hash *= 0xd6e8feb86659fd93ULL;
  hash ^= hash >> 32;
  return static_cast<std::uint32_t>(hash);
}

std::uint32_t CArticleIndex::HashOf(std::string_view title) {
  size_t zeros = 0;
  const std::uint64_t stem = StemHashOf(title, zeros);
  return MixHash(stem, zeros);
}

int CArticleIndex::Find(std::string_view title, size_t zeros, std::uint32_t hash) const {
  if (m_slots.empty()) return -1;
  const size_t mask = m_slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = m_slots[i];
    if (slot.article < 0) return -1;
    if (slot.hash == hash && IsKey(m_articles[static_cast<size_t>(slot.article)].Title(), title, zeros)) {
      return slot.article;
    }
  }
}

void CArticleIndex::Reserve(size_t more) {
  const size_t needed = (static_cast<size_t>(m_nCount) + more) * 3 / 2 + 1;
  if (needed <= m_slots.size()) return;
  size_t size = 64;
  while (size < needed) size *= 2;
  std::vector<Slot> slots(size);
  // The stored hashes place every article again without reading a title.
  for (const Slot& slot : m_slots) {
    if (slot.article < 0) continue;
    size_t i = slot.hash & (size - 1);
    while (slots[i].article >= 0) i = (i + 1) & (size - 1);
    slots[i] = slot;
  }
  m_slots.swap(slots);
}

void CArticleIndex::Add(CArticle article, std::uint32_t hash) {
  const int holder = Find(article.Title(), 0, hash);
  if (holder >= 0) {
    // The key is the title followed by as many "0"s as it takes to be unused. Every key with
    // fewer "0"s than m_zerosTaken says is known to be taken, so the search starts there.
    // Titles seen only once need no such note.
    std::uint32_t& taken = m_zerosTaken[holder];
    size_t ownZeros = 0;
    const std::uint64_t stem = StemHashOf(article.Title(), ownZeros);
    size_t zeros = std::max<size_t>(taken, 1);
    for (;; ++zeros) {
      hash = MixHash(stem, ownZeros + zeros);
      if (Find(article.Title(), zeros, hash) < 0) break;
    }
    taken = static_cast<std::uint32_t>(zeros + 1);
    article.AppendZerosToTitle(zeros);
  }
  // The caller has made room: a free slot is always found.
  const size_t mask = m_slots.size() - 1;
  size_t i = hash & mask;
  while (m_slots[i].article >= 0) i = (i + 1) & mask;
  m_slots[i] = {hash, m_nCount};
  m_articles.push_back(std::move(article));
  ++m_nCount;
}

void CArticleIndex::Clear() {
  m_articles.clear();
  std::vector<Slot>().swap(m_slots);
  m_zerosTaken.clear();
  m_nCount = 0;
}
