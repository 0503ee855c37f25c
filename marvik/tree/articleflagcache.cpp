#include "marvik/tree/articleflagcache.h"

namespace {

// How many cached places a walk that has left the cached order looks ahead for the address it
// meets: articles dropped from a page are passed over, so that the rest is taken again.
constexpr int kLookAhead = 8;

}  // namespace

void CArticleFlagCache::BeginWalk(UrlLookup isRead, UrlLookup isNew) {
  m_walkMutex.lock();
  m_isRead = std::move(isRead);
  m_isNew = std::move(isNew);
  ApplyMarks();
  m_nWalkTook = m_nApplied;
  m_nPlace = 0;
  m_nInStep = m_pAddresses && !m_bFreshStale ? m_pAddresses->Size() : 0;
  m_nCursor = 0;
  m_pWalked.reset();
  m_walkedFlags.clear();
}

// Next past the inline case: a place whose new flag is looked up again, or a walk out of the
// cached order.
std::uint8_t CArticleFlagCache::NextOutOfStep(int place, std::string_view url) {
  if (!m_pWalked) {
    if (m_pAddresses && place < m_pAddresses->Size() && m_pAddresses->At(place) == url) {
      const std::uint8_t flags = Cached(place, url);
      m_flags[place] = flags;
      return flags;
    }
    Diverge(place);
    m_nInStep = 0;
  }
  const int cached = m_pAddresses ? m_pAddresses->Size() : 0;
  for (int ahead = 0; ahead <= kLookAhead && m_nCursor + ahead < cached; ++ahead) {
    if (m_pAddresses->At(m_nCursor + ahead) == url) {
      const int found = m_nCursor + ahead;
      m_nCursor = found + 1;
      return Keep(url, Cached(found, url));
    }
  }
  return Keep(url, LookUp(url));  // an article the cache does not hold (the cursor stays)
}

// The walk leaves the cached order at `place`: the places before it are copied into the cache
// the walk makes from now on.
void CArticleFlagCache::Diverge(int place) {
  m_pWalked = std::make_shared<CArticleAddresses>();
  if (m_pAddresses) {
    m_pWalked->AssignPrefix(*m_pAddresses, place);
    m_walkedFlags.assign(m_flags.begin(), m_flags.begin() + place);
  }
  m_nCursor = place;
}

std::uint8_t CArticleFlagCache::Keep(std::string_view url, std::uint8_t flags) {
  m_pWalked->Append(url);
  m_walkedFlags.push_back(flags);
  return flags;
}

std::uint8_t CArticleFlagCache::Cached(int index, std::string_view url) {
  std::uint8_t flags = m_flags[index];
  if (!m_bFreshStale) return flags;
  flags &= static_cast<std::uint8_t>(~kFresh);
  if (m_isNew) {
    m_url.assign(url);
    if (m_isNew(m_url)) flags |= kFresh;
  }
  return flags;
}

std::uint8_t CArticleFlagCache::LookUp(std::string_view url) {
  if (!m_isRead && !m_isNew) return 0;
  m_url.assign(url);
  std::uint8_t flags = 0;
  if (m_isRead && m_isRead(m_url)) flags |= kRead;
  if (m_isNew && m_isNew(m_url)) flags |= kFresh;
  return flags;
}

void CArticleFlagCache::EndWalk() {
  const bool unchanged = !m_pWalked && m_pAddresses && m_nPlace == m_pAddresses->Size();
  if (!unchanged) {
    if (!m_pWalked) Diverge(m_nPlace);  // the walk ended before the cached places did (or none were)
    m_pWalked->Seal();
    m_pAddresses = std::move(m_pWalked);
    m_flags = std::move(m_walkedFlags);
  }
  m_pWalked.reset();
  m_walkedFlags = {};
  m_bFreshStale = false;
  m_isRead = nullptr;  // a snapshot of the marks held by a look-up goes now
  m_isNew = nullptr;
  m_walkMutex.unlock();
}

std::uint64_t CArticleFlagCache::NoteMark(const std::string& url, bool read) {
  std::uint64_t number = 0;
  {
    std::lock_guard lock(m_marksMutex);
    m_pendingMarks.emplace_back(url, read);
    number = ++m_nNoted;
  }
  if (!m_walkMutex.try_lock()) return number;  // a walk runs: the next one applies it as it begins
  ApplyMarks();
  m_walkMutex.unlock();
  return number;
}

// Under m_walkMutex: the marks noted meanwhile, in order, on every place of their address.
void CArticleFlagCache::ApplyMarks() {
  std::vector<std::pair<std::string, bool>> marks;
  {
    std::lock_guard lock(m_marksMutex);
    marks.swap(m_pendingMarks);
    m_nApplied = m_nNoted;
  }
  if (!m_pAddresses) return;
  for (const auto& [url, read] : marks) {
    m_pAddresses->ForEachPlace(url, [this, read = read](int place) {
      if (read) {
        m_flags[place] |= kRead;
      } else {
        m_flags[place] &= static_cast<std::uint8_t>(~kRead);
      }
    });
  }
}
