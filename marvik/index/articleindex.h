#pragma once

#include "marvik/index/article.h"
#include "marvik/index/articlelist.h"
#include "marvik/index/zerostaken.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The articles of the index store in load order, with an index by title; each title is made
// unique as its article is added, by appending "0"s. Not locked: the store guards it.
class CArticleIndex {
 public:
  // A title's hash is that of its text without the "0"s it ends in, mixed with how many there
  // are, so that each key tried for a repeated title (the title and more "0"s) is hashed
  // without being written out or read.
  static std::uint32_t HashOf(std::string_view title);

  // The number of the article whose title is `title`, whose hash is `hash`; or -1.
  int Find(std::string_view title, std::uint32_t hash) const { return Find(title, 0, hash); }
  // Makes room in the index for `more` further articles.
  void Reserve(size_t more);
  // Appends the article, whose title has `hash`, its title first made unique. Room for it
  // must have been made with Reserve().
  void Add(CArticle article, std::uint32_t hash);
  // Fetches the slot of `hash` into the cache ahead of an Add() of it: the index of a large
  // store does not fit in the cache, and each article would wait for its slot.
  void Prefetch(std::uint32_t hash) const { __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]); }

  const CArticle& operator[](size_t i) const { return m_articles[i]; }
  const CArticle& back() const { return m_articles[m_articles.size() - 1]; }
  size_t size() const { return m_articles.size(); }
  bool empty() const { return m_articles.empty(); }
  int Count() const { return m_nCount; }
  // Gives back the spare room the list keeps for articles still to come.
  void ShrinkToFit() { m_articles.shrink_to_fit(); }
  void Clear();

 private:
  // One slot of the title index: an article number (-1: free) and the hash of its title.
  struct Slot {
    std::uint32_t hash = 0;
    std::int32_t article = -1;
  };
  // The hash of `title` without its trailing "0"s, whose count goes to `zeros`.
  static std::uint64_t StemHashOf(std::string_view title, size_t& zeros);
  static std::uint32_t MixHash(std::uint64_t stem, size_t zeros);
  // The number of the article whose title is `title` followed by `zeros` "0"s, whose hash is
  // `hash`; or -1.
  int Find(std::string_view title, size_t zeros, std::uint32_t hash) const;

  // The articles themselves, not pointers to them: each costs one allocation (its texts), and
  // a title compared in the index is one step away. Kept in blocks, so that a growing store
  // never moves the articles it has.
  CArticleList m_articles;
  // The index by title: open addressing with linear probing over article numbers, its size a
  // power of two, at most two thirds full. A probe compares titles only when the hashes agree;
  // it holds no copy of any title, so it costs 8 bytes a slot and no allocation per article.
  std::vector<Slot> m_slots;
  // For a title that came more than once, how many "0"s after it are known to be taken
  // already, so that a title repeated thousands of times does not probe every shorter key
  // again. Keyed by the number of the article whose title it is (titles are unique), so that
  // a look-up neither copies nor hashes the title.
  CZerosTaken m_zerosTaken;
  int m_nCount = 0;
};
