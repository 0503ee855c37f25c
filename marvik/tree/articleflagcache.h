#pragma once

#include "marvik/tree/articleaddresses.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The read and new flags of the articles of the last build of the tree, one byte per place in
// the loader's walk, with each place's address to check that it still holds the same article.
// A build walks the cache in step with the loader: where the address at a place is the one
// cached, the byte is taken as it is; only articles the cache does not hold are looked up (a
// hash of the address and a probe in the marks per article, which costs more than the rest of
// the build). A page reloaded unchanged, or with articles added or dropped here and there, is
// mostly taken from the cache: the walk looks a few places ahead to find its step again.
//
// The cached read flags hold while the marks change only through NoteMark (the program's own
// marking, which records each change there as it records it in the marks). The new flags are
// looked up again after RecheckFresh. One walk at a time (builds are serialised); NoteMark
// from any thread.
class CArticleFlagCache final {
 public:
  static constexpr std::uint8_t kRead = 1;
  static constexpr std::uint8_t kFresh = 2;
  using UrlLookup = std::function<bool(const std::string& url)>;

  // Starts a walk that looks up what the cache does not hold with `isRead` and `isNew` (either
  // may be empty: never). The cache is the walk's until EndWalk.
  void BeginWalk(UrlLookup isRead, UrlLookup isNew);
  // The flags of the next article of the walk, whose address is `url`. The common case, the
  // cached address at its place, is inline: a build asks for every article.
  std::uint8_t Next(std::string_view url) {
    const int place = m_nPlace++;
    if (place < m_nInStep && Same(m_pAddresses->At(place), url)) return m_flags[place];
    return NextOutOfStep(place, url);
  }
  // The place of the article Next last answered.
  int LastPlace() const { return m_nPlace - 1; }
  // Keeps what the walk saw as the cache; the look-ups are let go.
  void EndWalk();
  // The addresses of the last walk, by place; null before the first.
  std::shared_ptr<const CArticleAddresses> Addresses() const { return m_pAddresses; }

  // The marks of `url` changed to `read`: applied at once unless a walk runs, else at the next.
  // Returns the change's number: changes are numbered 1, 2, ... as they are noted.
  std::uint64_t NoteMark(const std::string& url, bool read);
  // The number of the last change the last walk took in as it began (0: none). A change with a
  // higher number may have come too late for that walk's look-ups. For the thread that walked.
  std::uint64_t MarksTakenByLastWalk() const { return m_nWalkTook; }
  // The articles new since the previous load changed: every walk looks them up again, once.
  void RecheckFresh() { m_bFreshStale = true; }

 private:
  // Byte equality inline, a word at a time: addresses are short, and a call to memcmp for each
  // article costs more than comparing them.
  static bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const char* left = a.data();
    const char* right = b.data();
    size_t size = a.size();
    for (; size >= 8; size -= 8, left += 8, right += 8) {
      std::uint64_t x;
      std::uint64_t y;
      std::memcpy(&x, left, 8);
      std::memcpy(&y, right, 8);
      if (x != y) return false;
    }
    for (; size > 0; --size) {
      if (*left++ != *right++) return false;
    }
    return true;
  }
  std::uint8_t NextOutOfStep(int place, std::string_view url);
  std::uint8_t LookUp(std::string_view url);
  std::uint8_t Cached(int index, std::string_view url);
  void Diverge(int place);
  std::uint8_t Keep(std::string_view url, std::uint8_t flags);
  void ApplyMarks();

  std::mutex m_walkMutex;  // held by a walk from BeginWalk to EndWalk, and while marks apply
  UrlLookup m_isRead;
  UrlLookup m_isNew;
  std::string m_url;  // the address handed to the look-ups, reused
  std::shared_ptr<const CArticleAddresses> m_pAddresses;
  std::vector<std::uint8_t> m_flags;  // by place in m_pAddresses
  bool m_bFreshStale = false;
  // The walk: the next place; once it leaves the cached order, the cache it makes instead and
  // the cached place it compares next.
  int m_nPlace = 0;
  // Places below it are taken by the inline case: the cached places while the walk is in step
  // and the cached new flags hold; 0 otherwise.
  int m_nInStep = 0;
  std::shared_ptr<CArticleAddresses> m_pWalked;
  std::vector<std::uint8_t> m_walkedFlags;
  int m_nCursor = 0;

  std::mutex m_marksMutex;
  std::vector<std::pair<std::string, bool>> m_pendingMarks;  // in order; guarded by m_marksMutex
  std::uint64_t m_nNoted = 0;    // changes noted so far; guarded by m_marksMutex
  std::uint64_t m_nApplied = 0;  // of those, applied to m_flags; under m_walkMutex
  std::uint64_t m_nWalkTook = 0;
};
