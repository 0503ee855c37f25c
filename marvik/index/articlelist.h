#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "marvik/index/article.h"

// The index store's articles in order, kept in blocks of kBlock: appending never moves an
// article already in, so a list of a million articles grows without copying itself again and
// again, and it keeps no spare room beyond its last block.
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
    if (m_blocks.empty() || m_blocks.back().size() == kBlock) {
      m_blocks.emplace_back().reserve(kBlock);
    }
    m_blocks.back().push_back(std::move(article));
    ++m_nSize;
  }
  void clear() {
    m_blocks.clear();
    m_nSize = 0;
  }
  // Gives back the unused room of the last block.
  void shrink_to_fit() {
    if (!m_blocks.empty()) m_blocks.back().shrink_to_fit();
    m_blocks.shrink_to_fit();
  }

 private:
  std::vector<std::vector<CArticle>> m_blocks;  // each full but the last
  size_t m_nSize = 0;
};
