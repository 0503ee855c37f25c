#pragma once

#include "marvik/state/browsertables.h"
#include "marvik/state/readmarks.h"
#include "marvik/state/readsnapshot.h"
#include "marvik/state/savedsession.h"
#include "marvik/state/statefile.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CStateWriter;
struct sqlite3;

// The program's state database (state.db in the data folder, SQLite in WAL mode): zoom per host,
// the sites allowed pop-ups, the address bar's history, the saved session and the read marks of
// articles. Everything is read once and then kept in memory, so reads never touch the disk; every
// change updates memory at once and is queued for the one writer thread. Safe to call from any
// thread.
//
// The pieces: the file (CStateFile: the open, its checks and migrations, the move aside of an
// unusable file, the problems told), the browser's tables (CBrowserTables) and the read marks
// (CReadMarks), all written by one CStateWriter. This class ties them together.
//
// The zoom, the history and the session are read before the constructor returns: the start needs
// them at once. The read marks, a million of them after years, are read by the writer thread
// meanwhile, so that the start goes on with the page; a snapshot waits for them (see
// ReadSnapshot), IsRead does not. Marks changed before they are in win over what is read.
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
  static constexpr size_t kMaxAddresses = CBrowserTables::kMaxAddresses;
  using CReadSnapshot = ::CReadSnapshot;

  // Opens the database at `path` (made when missing).
  explicit CStateDatabase(const std::string& path);
  // Writes what is queued before it closes.
  ~CStateDatabase();
  CStateDatabase(const CStateDatabase&) = delete;
  CStateDatabase& operator=(const CStateDatabase&) = delete;

  // What happened to an unusable file, for the user (UTF-8); "" when nothing did (so far: damage
  // among the marks is known once they are read).
  std::string Problem() const { return m_file.Problem(); }
  // Calls `report` once with each problem: the file's (Problem) and that of the first write that
  // failed, which names the file and the cause and says that the run's changes may not be saved.
  // Those known already are reported at once, later ones from the writer thread.
  // `report` must not call back into this object; an empty one stops the reports.
  void OnProblem(std::function<void(const std::string& problem)> report) { m_file.OnProblem(std::move(report)); }
  // Returns once the marks are read (or the read has given up on a damaged file).
  void WaitForMarks() const { m_marks.WaitForMarks(); }

  // The zoom factor kept for `host`; 1.0 when none is.
  double Zoom(const std::string& host) const { return m_tables.Zoom(host); }
  // Keeps `factor` for `host`; 1.0 forgets the host.
  void SetZoom(const std::string& host, double factor) { m_tables.SetZoom(host, factor); }

  // Whether pages of `host` may open windows without a click; false for hosts never allowed.
  bool PopupsAllowed(const std::string& host) const { return m_tables.PopupsAllowed(host); }
  // Allows or forbids it for `host`; forbidding forgets the host. An empty host is ignored.
  void SetPopupsAllowed(const std::string& host, bool allowed) { m_tables.SetPopupsAllowed(host, allowed); }

  // The addresses typed or visited, each once, most recent first, at most kMaxAddresses.
  std::vector<std::string> Addresses() const { return m_tables.Addresses(); }
  // Puts `url` first (moving it when it is listed already); an empty text is ignored.
  void AddAddress(const std::string& url) { m_tables.AddAddress(url); }

  CSavedSession Session() const { return m_tables.Session(); }
  // Replaces the saved session as a whole, in one transaction. Of several saves queued at once
  // only the latest is written.
  void SaveSession(CSavedSession session) { m_tables.SaveSession(std::move(session)); }

  // Read marks, by the article's address (its title may change, its address does not). Marks are
  // kept whether or not any page still lists the article: an archive month may bring it back.
  // Until the marks are read, IsRead knows only those changed in this run, so that it never waits.
  bool IsRead(const std::string& url) const { return m_marks.IsRead(url); }
  // Marks `url` read or unread; a change that changes nothing writes nothing. Marks queued
  // together are written in one transaction.
  void SetRead(const std::string& url, bool read) { m_marks.SetRead(url, read); }
  // Waits for the marks to be read.
  size_t ReadCount() const { return m_marks.ReadCount(); }
  // The read marks as they are now, for one build of the tree (see CReadSnapshot). Release it
  // before the database goes.
  std::shared_ptr<const CReadSnapshot> ReadSnapshot() const { return m_marks.Snapshot(); }

  // Returns once every change made before the call is on disk.
  void Flush();

 private:
  // The writer's start: reads the marks on `db`; gives the connection its jobs are to use.
  sqlite3* LoadMarks(sqlite3* db);

  std::atomic<bool> m_closing{false};  // the object is going: the marks' read and the check give up
  CStateFile m_file;
  CBrowserTables m_tables;
  CReadMarks m_marks;
  std::unique_ptr<CStateWriter> m_writer;  // last: its jobs use the pieces above
};
