#include "marvik/state/stateschema.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace state_schema {
namespace {

// Step i takes a database from version i to version i + 1. Append; never edit a step.
const std::vector<const char*>& Steps() {
  static const std::vector<const char*> steps = {
      // 0 -> 1: zoom per host, the address bar's history, the open tabs.
      "CREATE TABLE zoom (host TEXT PRIMARY KEY, factor REAL NOT NULL);"
      "CREATE TABLE address_history (url TEXT PRIMARY KEY, used INTEGER NOT NULL);"
      "CREATE INDEX address_history_used ON address_history (used);"
      "CREATE TABLE session_tab (position INTEGER PRIMARY KEY, url TEXT NOT NULL, title TEXT NOT NULL,"
      " history BLOB, active INTEGER NOT NULL DEFAULT 0);",
      // 1 -> 2: read marks, one row per article address read.
      "CREATE TABLE read_mark (url TEXT PRIMARY KEY) WITHOUT ROWID;",
      // 2 -> 3: the marks' hashes packed by bucket, which a start reads instead of the addresses.
      // The writer fills them from the rows at the first start after this step.
      "CREATE TABLE read_mark_bucket (bucket INTEGER PRIMARY KEY, hashes BLOB NOT NULL);",
      // 3 -> 4: the sites allowed to open windows without a click, by host.
      "CREATE TABLE popup_site (host TEXT PRIMARY KEY) WITHOUT ROWID;",
  };
  return steps;
}

}  // namespace

int CurrentVersion() { return static_cast<int>(Steps().size()); }

bool Migrate(sqlite3* db, int from) {
  if (from < 0 || from > CurrentVersion()) return false;
  if (from == CurrentVersion()) return true;
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  bool ok = true;
  for (int version = from; ok && version < CurrentVersion(); ++version) {
    ok = sqlite3_exec(db, Steps()[version], nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  const std::string stamp = "PRAGMA user_version = " + std::to_string(CurrentVersion());
  ok = ok && sqlite3_exec(db, stamp.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

bool Create(sqlite3* db, int version) {
  if (version < 0 || version > CurrentVersion()) return false;
  for (int step = 0; step < version; ++step) {
    if (sqlite3_exec(db, Steps()[step], nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  }
  return true;
}

}  // namespace state_schema
