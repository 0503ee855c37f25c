#pragma once

#include "marvik/state/readtable.h"

#include <atomic>
#include <string>

struct sqlite3;

// Reads every read mark of the state database at `path`, open on `db`, into `table`. Two
// connections read at once, one from the first address up and one from the last down, until
// they meet: a million marks take about half as long as with one reader. When a second
// connection cannot be had, `db` reads them all. Both readers give up soon after `stop` is set
// (`table` is then left as it was).
enum class MarkLoad { Loaded, Damaged, Stopped };
MarkLoad LoadReadMarks(sqlite3* db, const std::string& path, CReadTable& table, const std::atomic<bool>& stop);
