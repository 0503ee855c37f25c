#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

struct sqlite3;

// The read marks' compact form in the state file, beside their address rows (read_mark): the
// 64-bit hash of every address (CReadTable::Hash), packed in ascending order into one blob per
// bucket of the hashes' top bits (read_mark_bucket). A start reads a few thousand blobs instead
// of a million addresses. The writer changes the blobs in the transaction that changes the rows,
// so the two never disagree: each blob holds one hash per row of its bucket.
//
// A file whose rows have no blobs yet (written before the blobs existed) or whose blobs are not
// in their form is "stale": the blobs are then made anew from the rows.
enum class MarkLoad { Loaded, Damaged, Stopped, Stale };

// Every hash of the file in ascending order (all of them, duplicates too, in `sorted`). Gives up
// soon after `stop` is set.
MarkLoad ReadMarkBuckets(sqlite3* db, std::vector<std::uint64_t>& sorted, const std::atomic<bool>& stop);

// Makes the blobs anew from the address rows, in a transaction of its own, and gives their
// hashes in `sorted`. `written` is false when the blobs could not be stored (the hashes are
// right for the run all the same; the next start makes them again).
MarkLoad RebuildMarkBuckets(sqlite3* db, std::vector<std::uint64_t>& sorted, const std::atomic<bool>& stop,
                            bool& written);

// Inside the caller's transaction: for each (hash, read), in order, one occurrence of the hash is
// added to its blob (a row was added) or taken from it (a row was deleted).
bool UpdateMarkBuckets(sqlite3* db, const std::vector<std::pair<std::uint64_t, bool>>& changes);
