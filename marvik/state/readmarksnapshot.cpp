/*
 * Copies the marks into memory and closes the database, so look-ups answer from the last Load and
 * do not see later writes.
 */
#include "marvik/state/readmarksnapshot.h"

#include "marvik/state/sqlitestatement.h"

#include <sqlite3.h>
#include <unistd.h>

bool CReadMarkSnapshot::Load(const std::string& path, std::string& problem) {
  m_read.clear();
  if (access(path.c_str(), F_OK) != 0) return true;  // nothing read yet
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    problem = path + ": " + sqlite3_errmsg(db);
    // A failed open usually still yields a handle, which holds the message and must be closed.
    sqlite3_close(db);
    return false;
  }
  sqlite3_busy_timeout(db, 5000);
  bool ok = true;
  {
    // Tells a database without the table, which simply has no marks, from one that cannot be
    // queried.
    CSqliteStatement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'read_mark'");
    const bool hasTable = table.Step();
    if (!table.Ok()) {
      problem = path + ": " + sqlite3_errmsg(db);
      ok = false;
    } else if (hasTable) {
      CSqliteStatement marks(db, "SELECT url FROM read_mark");
      while (marks.Step()) m_read.insert(marks.Text(0));
    }
  }
  sqlite3_close(db);
  return ok;
}
