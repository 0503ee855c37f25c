#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

// The state database's file: its open (WAL mode, the check of its tables against its schema
// version, the migrations), the move aside of a file that cannot be used, the check of the whole
// file once the program runs, and the problems the user is told of. Safe to call from any thread.
//
// A file that SQLite cannot read, or one from a newer program (a higher schema version), is
// moved aside under a new name and a fresh database made; Problem() then says so. A file whose
// tables are not those of its schema version counts as damaged. When not even a fresh one can be
// made the state lives in memory for the run.
//
// A file or folder without write permission bits is opened read-only, even by the super-user.
// Of the writes that fail, the first is reported, later ones are not.
class CStateFile final {
 public:
  // Reads what the start needs from the open connection; false: what it read is damaged.
  using Loader = std::function<bool(sqlite3* db)>;
  // The check of the whole file reads all of it (over 100 ms of a core for a million marks): it
  // waits until the start (the page's analysis, the tree, the engine) is over.
  static constexpr std::chrono::milliseconds kCheckDelay{5000};

  explicit CStateFile(std::string path);
  CStateFile(const CStateFile&) = delete;
  CStateFile& operator=(const CStateFile&) = delete;

  // Opens the file (made when missing, replaced when unusable) and hands it to `load`, which may
  // run twice: when the first file turns out to be damaged, again on the fresh one. Gives the
  // connection, or null when the state must live in memory. A problem is told on stderr, kept for
  // Problem() and queued for the listener.
  sqlite3* Open(const Loader& load);
  // For damage met after the open: closes `db`, moves the file aside as Open does and gives the
  // fresh file's connection (or null). `problem` (told on stderr, kept for Problem()) is left to
  // the caller to Report.
  sqlite3* ReplaceDamaged(sqlite3* db, std::string& problem);
  // The writer's idle job: the whole file checked while the program runs. Damage found here is in
  // what the start did not read (free pages, an index, rows it skips); the state in memory is
  // whole, so the run goes on, and the next start checks the file first and moves it aside.
  bool CheckAfterStart(sqlite3* db, const std::atomic<bool>& closing) const;

  // What happened to an unusable file, for the user (UTF-8); "" when nothing did.
  std::string Problem() const;
  // Calls `report` once with each problem; those known already at once. An empty one stops the
  // reports.
  void OnProblem(std::function<void(const std::string& problem)> report);
  // To the listener, or kept for the one set later.
  void Report(const std::string& problem);
  // On the writer thread, for a job whose transaction failed with SQLite's `code`.
  void ReportWriteFailure(int code);

 private:
  const std::string m_path;
  mutable std::mutex m_mutex;  // guards what follows
  std::string m_problem;
  std::string m_writeProblem;  // "" until a write fails
  std::function<void(const std::string&)> m_reportProblem;
  std::vector<std::string> m_unreported;  // problems found while no listener was set
};
