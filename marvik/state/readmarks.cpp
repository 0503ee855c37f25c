#include "marvik/state/readmarks.h"

#include "marvik/state/mappedread.h"
#include "marvik/state/readsnapshot.h"
#include "marvik/state/sqlitestatement.h"
#include "marvik/state/statewriter.h"

#include <sqlite3.h>

#include <cstdio>

// The jobs queued meanwhile (marks made during the read among them) run once the marks are in.
bool CReadMarks::Load(sqlite3* db, const std::atomic<bool>& stop) {
  std::vector<std::uint64_t> hashes;
  const MarkLoad result = db != nullptr ? ReadFile(db, hashes, stop) : MarkLoad::Loaded;
  if (result == MarkLoad::Damaged) return false;
  if (result == MarkLoad::Stopped) hashes.clear();  // the object is going: nobody looks any more
  Install(CReadTable(std::move(hashes)));
  return true;
}

// The file's hash blobs, or, when they are stale (a file from before they existed, say), the
// addresses read once to make them anew.
MarkLoad CReadMarks::ReadFile(sqlite3* db, std::vector<std::uint64_t>& hashes, const std::atomic<bool>& stop) {
  return ReadMapped(db, [&] {
    const MarkLoad read = ReadMarkBuckets(db, hashes, stop);
    if (read != MarkLoad::Stale) return read;
    const MarkLoad rebuilt = RebuildMarkBuckets(db, hashes, stop, m_bucketsWhole);
    if (!m_bucketsWhole && rebuilt == MarkLoad::Loaded) {
      std::fprintf(stderr, "marvik: state database: the read marks' index could not be written: %s\n",
                   sqlite3_errmsg(db));
    }
    return rebuilt;
  });
}

// The marks read go under the ones changed meanwhile, which stay beside them until folded.
void CReadMarks::Install(CReadTable table) {
  {
    const std::lock_guard lock(m_mutex);
    m_nRead = table.Size();
    for (const auto& [hash, read] : m_changes) {
      const bool was = table.Contains(hash);
      if (read && !was) ++m_nRead;
      if (!read && was) --m_nRead;
    }
    m_read = std::make_shared<CReadTable>(std::move(table));
    m_marksLoaded = true;
  }
  m_marksIn.notify_all();
}

void CReadMarks::StartAfresh() {
  m_bucketsWhole = true;  // the fresh file's: it has neither rows nor blobs
  {
    const std::lock_guard lock(m_mutex);
    m_read = std::make_shared<CReadTable>();
    m_nRead = 0;
    for (const auto& [hash, read] : m_changes) m_nRead += read ? 1 : 0;
    m_marksLoaded = true;
  }
  m_marksIn.notify_all();
}

void CReadMarks::WaitForMarks() const {
  std::unique_lock lock(m_mutex);
  m_marksIn.wait(lock, [this] { return m_marksLoaded; });
}

bool CReadMarks::IsReadLocked(std::uint64_t hash) const {
  const auto it = m_changes.find(hash);
  return it != m_changes.end() ? it->second : m_read->Contains(hash);
}

bool CReadMarks::IsRead(const std::string& url) const {
  const std::uint64_t hash = CReadTable::Hash(url);
  const std::lock_guard lock(m_mutex);
  return IsReadLocked(hash);
}

size_t CReadMarks::ReadCount() const {
  std::unique_lock lock(m_mutex);
  m_marksIn.wait(lock, [this] { return m_marksLoaded; });
  return m_nRead;
}

std::shared_ptr<const CReadSnapshot> CReadMarks::Snapshot() const {
  const std::lock_guard lock(m_mutex);
  if (!m_marksLoaded) return std::make_shared<const CReadSnapshot>(this);
  return std::make_shared<const CReadSnapshot>(this, m_read, m_changes);
}

void CReadMarks::FoldChanges() {
  for (const auto& [hash, read] : m_changes) {
    if (read) {
      m_read->Insert(hash);
    } else {
      m_read->Erase(hash);
    }
  }
  m_changes.clear();
}

void CReadMarks::SetRead(const std::string& url, bool read) {
  if (url.empty()) return;
  const std::uint64_t hash = CReadTable::Hash(url);
  const std::lock_guard lock(m_mutex);
  if (!m_marksLoaded) {
    // Whether the file holds the mark is not known yet: the change is kept and written either way.
    const auto [it, added] = m_changes.try_emplace(hash, read);
    if (!added && it->second == read) return;
    it->second = read;
  } else if (IsReadLocked(hash) == read) {
    return;
  } else {
    m_changes[hash] = read;  // kept beside the table while a build reads it as it was
    if (m_read.use_count() == 1) FoldChanges();
  }
  if (m_marksLoaded) m_nRead = read ? m_nRead + 1 : m_nRead - 1;
  const bool posted = !m_pendingMarks.empty();
  m_pendingMarks.emplace_back(url, read);
  if (!posted) m_pWriter->Post([this](sqlite3* db) { return WritePendingMarks(db); });
}

// Takes every mark queued so far: a burst of marks costs one commit.
bool CReadMarks::WritePendingMarks(sqlite3* db) {
  std::vector<std::pair<std::string, bool>> marks;
  {
    const std::lock_guard lock(m_mutex);
    marks.swap(m_pendingMarks);
  }
  CSqliteStatement insert(db, "INSERT OR IGNORE INTO read_mark (url) VALUES (?)");
  CSqliteStatement remove(db, "DELETE FROM read_mark WHERE url = ?");
  std::vector<std::pair<std::uint64_t, bool>> rowsChanged;  // for the hash blobs
  bool ok = true;
  for (const auto& [url, read] : marks) {
    CSqliteStatement& write = read ? insert : remove;
    write.Bind(0, url);
    ok = write.Run() && ok;
    if (sqlite3_changes(db) > 0) rowsChanged.emplace_back(CReadTable::Hash(url), read);
  }
  // Stale blobs are left alone, so that the next start still finds them stale and makes them anew.
  if (ok && m_bucketsWhole) ok = UpdateMarkBuckets(db, rowsChanged);
  return ok;
}
