#pragma once

// Files of read marks made behind the program's back, for the tests of what a start does with
// them: the tables of the file's version before the hash blobs, and address rows written quickly.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace marvik::test {

// The tables of the state file's version 2 (before the marks' hash blobs), in that version's own
// statements. The caller adds the journal mode and the version.
inline constexpr const char* kVersionTwoTables =
    "CREATE TABLE zoom (host TEXT PRIMARY KEY, factor REAL NOT NULL);"
    "CREATE TABLE address_history (url TEXT PRIMARY KEY, used INTEGER NOT NULL);"
    "CREATE INDEX address_history_used ON address_history (used);"
    "CREATE TABLE session_tab (position INTEGER PRIMARY KEY, url TEXT NOT NULL, title TEXT NOT NULL,"
    " history BLOB, active INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE read_mark (url TEXT PRIMARY KEY) WITHOUT ROWID;";

// Adds the address rows url(0) to url(count - 1) to read_mark of the file at `path`, in one
// transaction and nothing else (no hash blobs), far quicker than the program's own path.
template <typename UrlOf>
void InsertMarkRows(const std::string& path, int count, UrlOf url) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "INSERT INTO read_mark (url) VALUES (?)", -1, &insert, nullptr), SQLITE_OK);
  for (int i = 0; i < count; ++i) {
    const std::string text = url(i);
    sqlite3_bind_text(insert, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  ASSERT_EQ(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
}

}  // namespace marvik::test
