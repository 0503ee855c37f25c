#pragma once

#include "marvik/state/readtable.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CStateWriter;
struct sqlite3;

// One tab of a saved session: its address, title and the engine's serialised back and forward
// history (opaque bytes).
struct CSavedTab {
  std::string url;
  std::string title;
  std::string history;
  bool operator==(const CSavedTab&) const = default;
};

// The open tabs in strip order and the index of the active one (-1 with no tabs).
struct CSavedSession {
  std::vector<CSavedTab> tabs;
  int active = -1;
  bool operator==(const CSavedSession&) const = default;
};

// The program's state database (state.db in the data folder, SQLite in WAL mode): zoom per host,
// the address bar's history, the saved session and the read marks of articles. Everything is read once when the object is
// made and then kept in memory, so reads never touch the disk; every change updates memory at
// once and is queued for the one writer thread. Safe to call from any thread.
//
// A file that SQLite cannot read, or one from a newer program (a higher schema version), is
// moved aside under a new name and a fresh database made; Problem() then says so. When not even
// a fresh one can be made the state lives in memory for the run.
class CStateDatabase final {
 public:
  static constexpr const char* kFileName = "state.db";
  static constexpr size_t kMaxAddresses = 100;

  // Opens the database at `path` (made when missing).
  explicit CStateDatabase(const std::string& path);
  // Writes what is queued before it closes.
  ~CStateDatabase();
  CStateDatabase(const CStateDatabase&) = delete;
  CStateDatabase& operator=(const CStateDatabase&) = delete;

  // What happened to an unusable file at open, for the user (UTF-8); "" when nothing did.
  const std::string& Problem() const { return m_problem; }

  // The zoom factor kept for `host`; 1.0 when none is.
  double Zoom(const std::string& host) const;
  // Keeps `factor` for `host`; 1.0 forgets the host.
  void SetZoom(const std::string& host, double factor);

  // The addresses typed or visited, each once, most recent first, at most kMaxAddresses.
  std::vector<std::string> Addresses() const;
  // Puts `url` first (moving it when it is listed already); an empty text is ignored.
  void AddAddress(const std::string& url);

  CSavedSession Session() const;
  // Replaces the saved session as a whole, in one transaction. Of several saves queued at once
  // only the latest is written.
  void SaveSession(CSavedSession session);

  // Read marks, by the article's address (its title may change, its address does not). Marks are
  // kept whether or not any page still lists the article: an archive month may bring it back.
  bool IsRead(const std::string& url) const;
  // Marks `url` read or unread; a change that changes nothing writes nothing. Marks queued
  // together are written in one transaction.
  void SetRead(const std::string& url, bool read);
  size_t ReadCount() const;
  // The read marks as they are now, for one build of the tree: taken with one lock, looked up
  // without any (a change made meanwhile is kept beside the shared marks until no snapshot shares
  // them, so that it never waits for a copy of them all). Release it before the database goes.
  class CReadSnapshot;
  std::shared_ptr<const CReadSnapshot> ReadSnapshot() const;

  // Returns once every change made before the call is on disk.
  void Flush();

 private:
  bool Load(sqlite3* db, const std::string& path);  // false: the file is damaged
  void Forget();  // empties what Load fills
  bool WritePendingSession(sqlite3* db);
  bool WritePendingMarks(sqlite3* db);
  bool IsReadLocked(const std::string& url) const;
  void FoldChanges();  // into m_read, which no snapshot shares

  std::string m_problem;
  mutable std::mutex m_mutex;  // guards the copies below
  std::map<std::string, double> m_zoom;
  std::vector<std::string> m_addresses;
  long long m_lastUse = 0;  // the address history's order key
  CSavedSession m_session;
  bool m_sessionPending = false;  // a session save is queued and not yet taken
  // The read marks, shared with the snapshots taken. Every copy of the pointer is made and dropped
  // under m_mutex, so its use count is exact there.
  std::shared_ptr<CReadTable> m_read = std::make_shared<CReadTable>();
  // Marks changed while a snapshot shared m_read, by address: the mark as it is now.
  std::unordered_map<std::string, bool> m_changes;
  size_t m_nRead = 0;
  std::vector<std::pair<std::string, bool>> m_pendingMarks;  // in order; queued, not yet taken
  std::unique_ptr<CStateWriter> m_writer;
};

class CStateDatabase::CReadSnapshot final {
 public:
  using Changes = std::unordered_map<std::string, bool>;
  // `changes` (a copy) go before `table`.
  CReadSnapshot(const CStateDatabase* database, std::shared_ptr<const CReadTable> table, Changes changes)
      : m_pDatabase(database), m_table(std::move(table)), m_changes(std::move(changes)) {}
  ~CReadSnapshot();
  CReadSnapshot(const CReadSnapshot&) = delete;
  CReadSnapshot& operator=(const CReadSnapshot&) = delete;
  bool IsRead(const std::string& url) const {
    if (!m_changes.empty()) {
      const auto it = m_changes.find(url);
      if (it != m_changes.end()) return it->second;
    }
    return m_table->Contains(url);
  }

 private:
  const CStateDatabase* m_pDatabase;
  std::shared_ptr<const CReadTable> m_table;
  const Changes m_changes;
};
