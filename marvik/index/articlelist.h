#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "marvik/index/article.h"

// The index store's articles in order, kept in blocks of kBlock: appending moves no article
// already in (but those of a last block that shrink_to_fit cut to size), so a list of a million
// articles grows without copying itself again and again, and keeps no spare room beyond its
// last block.
class CArticleList {
 public:
  static constexpr size_t kBlockBits = 12;
  static constexpr size_t kBlock = size_t{1} << kBlockBits;

  size_t size() const { return m_nSize; }
  bool empty() const { return m_nSize == 0; }
  CArticle& operator[](size_t i) { return m_blocks[i >> kBlockBits][i & (kBlock - 1)]; }
  const CArticle& operator[](size_t i) const { return m_blocks[i >> kBlockBits][i & (kBlock - 1)]; }
  CArticle& back() { return (*this)[m_nSize - 1]; }

  void push_back(CArticle&& article) {
    const size_t block = m_nSize >> kBlockBits;
    if (block == m_blocks.size()) m_blocks.emplace_back().reserve(kBlock);
    m_blocks[block].push_back(std::move(article));
    ++m_nSize;
  }
  // Deletes every article; the blocks stay for the articles of the next load, as a vector
  // keeps its capacity.
  void clear() {
    for (std::vector<CArticle>& block : m_blocks) block.clear();
    m_nSize = 0;
  }
  // Gives back the blocks no article uses and the unused room of the last one in use.
  void shrink_to_fit() {
    m_blocks.resize((m_nSize + kBlock - 1) >> kBlockBits);
    if (!m_blocks.empty()) m_blocks.back().shrink_to_fit();
    m_blocks.shrink_to_fit();
  }

 private:
  std::vector<std::vector<CArticle>> m_blocks;  // those before the last in use are full
  size_t m_nSize = 0;
};
