#pragma once

#include <sqlite3.h>

// Runs `read` with the file mapped into memory and gives its result. Reading a large file in
// place through the system's page cache is faster than copying each page out with read(). Kept to
// the start's reads and the check: the rest of the run reads and writes as SQLite does by default.
template <typename Read>
auto ReadMapped(sqlite3* db, Read read) {
  sqlite3_exec(db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
  const auto result = read();
  sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
  return result;
}
