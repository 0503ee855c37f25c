#pragma once

#include "marvik/state/readmarkbuckets.h"
#include "marvik/state/readtable.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CReadSnapshot;
class CStateWriter;
struct sqlite3;

// The read marks of the state database, by the article's address: kept in memory, so that a
// look-up never touches the disk; every change updates memory at once and is queued for the
// writer thread. Safe to call from any thread.
//
// The marks, a million of them after years, are read by the writer thread (Load) while the start
// goes on with the page; a snapshot waits for them, IsRead does not. Marks changed before they are
// in win over what is read. The file keeps each mark's address and, for the start, its 64-bit
// hash; memory keeps only the hash (see CReadTable for what that costs).
class CReadMarks final {
 public:
  CReadMarks() = default;
  CReadMarks(const CReadMarks&) = delete;
  CReadMarks& operator=(const CReadMarks&) = delete;

  // Changes made from now on are queued for `writer`, which must outlive them. Set once, before
  // the first change.
  void WriteThrough(CStateWriter& writer) { m_pWriter = &writer; }
  // On the writer thread, before its first job: reads the marks of `db` (none when it is null)
  // and puts them under the ones changed meanwhile; then the marks are in. Gives up soon after
  // `stop` is set, with none read. False when the file is damaged: the marks are then not in
  // until StartAfresh.
  bool Load(sqlite3* db, const std::atomic<bool>& stop);
  // After damage among the marks: the run goes on from none but those changed in it (written to
  // the fresh file by the jobs queued), and the marks are in.
  void StartAfresh();
  // Returns once the marks are in.
  void WaitForMarks() const;

  // Until the marks are in, IsRead knows only those changed in this run, so that it never waits.
  bool IsRead(const std::string& url) const;
  // Marks `url` read or unread; a change that changes nothing writes nothing. Marks queued
  // together are written in one transaction.
  void SetRead(const std::string& url, bool read);
  // Waits for the marks to be in.
  size_t ReadCount() const;
  // The marks as they are now, for one build of the tree (see CReadSnapshot). Release it before
  // this object goes.
  std::shared_ptr<const CReadSnapshot> Snapshot() const;

 private:
  friend class CReadSnapshot;  // takes m_read and m_changes, and drops its share, under m_mutex

  MarkLoad ReadFile(sqlite3* db, std::vector<std::uint64_t>& hashes, const std::atomic<bool>& stop);
  void Install(CReadTable table);
  bool IsReadLocked(std::uint64_t hash) const;
  void FoldChanges();  // into m_read, which no snapshot shares
  bool WritePendingMarks(sqlite3* db);

  CStateWriter* m_pWriter = nullptr;
  mutable std::mutex m_mutex;  // guards what follows but m_bucketsWhole
  // False until the writer has read the marks; m_marksIn tells who waits for them.
  bool m_marksLoaded = false;
  mutable std::condition_variable m_marksIn;
  // The read marks, shared with the snapshots taken. Every copy of the pointer is made and dropped
  // under m_mutex, so its use count is exact there.
  std::shared_ptr<CReadTable> m_read = std::make_shared<CReadTable>();
  // Marks changed while a snapshot shared m_read, or before the marks were read, by the address's
  // hash: the mark as it is now.
  std::unordered_map<std::uint64_t, bool> m_changes;
  size_t m_nRead = 0;  // counted once the marks are read
  std::vector<std::pair<std::string, bool>> m_pendingMarks;  // in order; queued, not yet taken
  // Whether the file's hash blobs match its address rows, so that mark writes keep them so; false
  // when they could not be made anew at the start (they are then left for the next start to make).
  // Used on the writer thread only.
  bool m_bucketsWhole = true;
};
