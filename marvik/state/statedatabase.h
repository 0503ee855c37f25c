#pragma once

#include "marvik/state/readmarkbuckets.h"
#include "marvik/state/readtable.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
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
// the sites allowed pop-ups, the address bar's history, the saved session and the read marks of articles. Everything is read
// once and then kept in memory, so reads never touch the disk; every change updates memory at
// once and is queued for the one writer thread. Safe to call from any thread.
//
// The zoom, the history and the session are read before the constructor returns: the start needs
// them at once. The read marks, a million of them after years, are read by the writer thread
// meanwhile, so that the start goes on with the page; a snapshot waits for them (see
// ReadSnapshot), IsRead does not. Marks changed before they are in win over what is read. The file
// keeps each mark's address and, for the start, its 64-bit hash; memory keeps only the hash (see
// CReadTable for what that costs).
//
// A file that SQLite cannot read, or one from a newer program (a higher schema version), is
// moved aside under a new name and a fresh database made; Problem() then says so. Damage met
// while the marks are read does the same a moment later: the run then goes on from an empty
// state (only the marks changed in it are kept). A file whose tables are not those of its schema
// version counts as damaged. When not even a fresh one can be made the state lives in memory for
// the run.
//
// A file or folder without write permission bits is opened read-only, even by the super-user.
// When a write fails (such a file, a folder made read-only, a full disk) the change stays in
// memory for the run; the first failure is reported, later ones are not.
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

  // What happened to an unusable file, for the user (UTF-8); "" when nothing did (so far: damage
  // among the marks is known once they are read).
  std::string Problem() const;
  // Calls `report` once with each problem: the file's (Problem) and that of the first write that
  // failed, which names the file and the cause and says that the run's changes may not be saved.
  // Those known already are reported at once, later ones from the writer thread.
  // `report` must not call back into this object; an empty one stops the reports.
  void OnProblem(std::function<void(const std::string& problem)> report);
  // Returns once the marks are read (or the read has given up on a damaged file).
  void WaitForMarks() const;

  // The zoom factor kept for `host`; 1.0 when none is.
  double Zoom(const std::string& host) const;
  // Keeps `factor` for `host`; 1.0 forgets the host.
  void SetZoom(const std::string& host, double factor);

  // Whether pages of `host` may open windows without a click; false for hosts never allowed.
  bool PopupsAllowed(const std::string& host) const;
  // Allows or forbids it for `host`; forbidding forgets the host. An empty host is ignored.
  void SetPopupsAllowed(const std::string& host, bool allowed);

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
  // Until the marks are read, IsRead knows only those changed in this run, so that it never waits.
  bool IsRead(const std::string& url) const;
  // Marks `url` read or unread; a change that changes nothing writes nothing. Marks queued
  // together are written in one transaction.
  void SetRead(const std::string& url, bool read);
  // Waits for the marks to be read.
  size_t ReadCount() const;
  // The read marks as they are now, for one build of the tree: taken with one lock, looked up
  // without any (a change made meanwhile is kept beside the shared marks until no snapshot shares
  // them, so that it never waits for a copy of them all). Release it before the database goes.
  // One taken before the marks are read never waits itself: its first look-up waits for them and
  // then answers for that moment. So a build on the UI thread of a tree that lists nothing yet
  // never waits, and the worker's build of the first page waits only for what is left of the read.
  class CReadSnapshot;
  std::shared_ptr<const CReadSnapshot> ReadSnapshot() const;

  // Returns once every change made before the call is on disk.
  void Flush();

 private:
  bool LoadSettings(sqlite3* db);  // false: the file is damaged
  bool LoadPopupSites(sqlite3* db);  // the same
  // The writer's start: reads the marks on `db`; gives the connection its jobs are to use.
  sqlite3* LoadMarks(sqlite3* db, const std::string& path);
  MarkLoad ReadMarks(sqlite3* db, std::vector<std::uint64_t>& hashes);  // all of them, ascending
  sqlite3* ReplaceDamaged(sqlite3* db, const std::string& path);
  void HandleWriteFailure(const std::string& path, int code);
  void Report(const std::string& problem);  // to the listener, or kept for the one set later
  void InstallMarks(CReadTable table);
  void Forget();  // empties what the loads fill, but for the marks changed in this run
  bool WritePendingSession(sqlite3* db);
  bool WritePendingMarks(sqlite3* db);
  bool IsReadLocked(std::uint64_t hash) const;
  void FoldChanges();  // into m_read, which no snapshot shares

  mutable std::mutex m_mutex;  // guards the copies below
  std::string m_problem;
  std::string m_writeProblem;  // "" until a write fails
  std::function<void(const std::string&)> m_reportProblem;
  std::vector<std::string> m_unreported;  // problems found while no listener was set
  // False until the writer has read the marks; m_marksIn tells who waits for them.
  bool m_marksLoaded = false;
  mutable std::condition_variable m_marksIn;
  std::atomic<bool> m_closing{false};  // the object is going: the marks' read and the check give up
  std::map<std::string, double> m_zoom;
  std::set<std::string> m_popupSites;  // hosts allowed to open windows without a click
  std::vector<std::string> m_addresses;
  long long m_lastUse = 0;  // the address history's order key
  CSavedSession m_session;
  bool m_sessionPending = false;  // a session save is queued and not yet taken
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
  std::unique_ptr<CStateWriter> m_writer;
};

class CStateDatabase::CReadSnapshot final {
 public:
  using Changes = std::unordered_map<std::uint64_t, bool>;
  // `changes` (a copy) go before `table`.
  CReadSnapshot(const CStateDatabase* database, std::shared_ptr<const CReadTable> table, Changes changes)
      : m_pDatabase(database), m_table(std::move(table)), m_changes(std::move(changes)), m_ready(true) {}
  // Taken before the marks are read: the first look-up takes them.
  explicit CReadSnapshot(const CStateDatabase* database) : m_pDatabase(database) {}
  ~CReadSnapshot();
  CReadSnapshot(const CReadSnapshot&) = delete;
  CReadSnapshot& operator=(const CReadSnapshot&) = delete;
  bool IsRead(const std::string& url) const {
    if (!m_ready.load(std::memory_order_acquire)) TakeWhenRead();
    const std::uint64_t hash = CReadTable::Hash(url);
    if (!m_changes.empty()) {
      const auto it = m_changes.find(hash);
      if (it != m_changes.end()) return it->second;
    }
    return m_table->Contains(hash);
  }

 private:
  void TakeWhenRead() const;

  const CStateDatabase* m_pDatabase;
  // Set once, by the constructor or the first look-up (under m_take), then only read.
  mutable std::shared_ptr<const CReadTable> m_table;
  mutable Changes m_changes;
  mutable std::mutex m_take;
  mutable std::atomic<bool> m_ready{false};
};
