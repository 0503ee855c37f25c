#include "marvik/state/readtable.h"

#include <functional>

std::uint64_t CReadTable::Hash(std::string_view url) {
  const std::uint64_t hash = std::hash<std::string_view>{}(url);
  return hash == 0 ? 1 : hash;  // 0 marks an empty slot
}

size_t CReadTable::Find(std::string_view url, std::uint64_t hash) const {
  if (m_slots.empty()) return kNone;
  const size_t mask = m_slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = m_slots[i];
    if (slot.hash == 0) return kNone;
    if (slot.hash == hash && TextOf(slot) == url) return i;
  }
}

bool CReadTable::Contains(std::string_view url) const { return Find(url, Hash(url)) != kNone; }

bool CReadTable::Insert(std::string_view url) {
  const std::uint64_t hash = Hash(url);
  if (Find(url, hash) != kNone) return false;
  if ((m_nSize + 1) * 2 > m_slots.size()) Grow();
  Slot slot{hash, static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint32_t>(url.size())};
  m_text.append(url);
  Place(slot);
  ++m_nSize;
  return true;
}

// Backward-shift deletion: the slots after the erased one move up where their probe allows, so
// that no tombstone is left and look-ups stay one short run.
bool CReadTable::Erase(std::string_view url) {
  size_t hole = Find(url, Hash(url));
  if (hole == kNone) return false;
  m_nGarbage += m_slots[hole].size;
  const size_t mask = m_slots.size() - 1;
  for (size_t next = (hole + 1) & mask; m_slots[next].hash != 0; next = (next + 1) & mask) {
    const size_t home = m_slots[next].hash & mask;
    // The slot may fill the hole when its home is not in (hole, next].
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      m_slots[hole] = m_slots[next];
      hole = next;
    }
  }
  m_slots[hole] = Slot{};
  --m_nSize;
  if (m_nGarbage > 4096 && m_nGarbage * 2 > m_text.size()) Compact();
  return true;
}

void CReadTable::Place(const Slot& slot) {
  const size_t mask = m_slots.size() - 1;
  size_t i = slot.hash & mask;
  while (m_slots[i].hash != 0) i = (i + 1) & mask;
  m_slots[i] = slot;
}

// A table of a million addresses is larger than the processor's caches, so that each slot
// written is a miss: fetching the slots of the next few ahead lets those misses overlap.
void CReadTable::PlaceAll(const std::vector<Slot>& slots, std::uint32_t textBase) {
  constexpr size_t kAhead = 16;
  const size_t mask = m_slots.size() - 1;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (i + kAhead < slots.size()) __builtin_prefetch(&m_slots[slots[i + kAhead].hash & mask], 1);
    Slot slot = slots[i];
    slot.at += textBase;
    Place(slot);
  }
}

// Runs on the thread that marks, so it keeps to one new array: the old one is read in order
// and the new slot of an entry a few places on is fetched ahead.
void CReadTable::Grow() {
  constexpr size_t kAhead = 16;
  const std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const size_t mask = m_slots.size() - 1;
  for (size_t i = 0; i < old.size(); ++i) {
    if (i + kAhead < old.size() && old[i + kAhead].hash != 0) {
      __builtin_prefetch(&m_slots[old[i + kAhead].hash & mask], 1);
    }
    if (old[i].hash != 0) Place(old[i]);
  }
}

void CReadTable::CBatch::Reserve(size_t count, size_t bytes) {
  m_slots.reserve(count);
  m_text.reserve(bytes);
}

void CReadTable::CBatch::Add(std::string_view url) {
  m_slots.push_back(Slot{Hash(url), static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint32_t>(url.size())});
  m_text.append(url);
}

void CReadTable::CBatch::Truncate(size_t count) {
  if (count >= m_slots.size()) return;
  m_text.resize(m_slots[count].at);
  m_slots.resize(count);
}

// The first batch's text is taken over and the others' appended to it; the slots are placed
// from each batch in turn.
void CReadTable::FillDistinct(std::vector<CBatch> batches) {
  size_t count = 0;
  for (const CBatch& batch : batches) count += batch.m_slots.size();
  // Room for an eighth more before the table doubles: a doubling of a million-mark table costs
  // the thread that marks tens of milliseconds, while this fill runs in the background at start.
  size_t capacity = 64;
  while (capacity < (count + count / 8) * 2) capacity *= 2;
  m_slots.assign(capacity, Slot{});
  m_text.clear();
  for (CBatch& batch : batches) {
    const auto base = static_cast<std::uint32_t>(m_text.size());
    if (base == 0) {
      m_text = std::move(batch.m_text);
    } else {
      m_text += batch.m_text;
    }
    PlaceAll(batch.m_slots, base);
  }
  m_nSize = count;
  m_nGarbage = 0;
}

// Drops the erased addresses from the text buffer.
void CReadTable::Compact() {
  std::string text;
  text.reserve(m_text.size() - m_nGarbage);
  for (Slot& slot : m_slots) {
    if (slot.hash == 0) continue;
    const std::string_view url = TextOf(slot);
    slot.at = static_cast<std::uint32_t>(text.size());
    text.append(url);
  }
  m_text = std::move(text);
  m_nGarbage = 0;
}
