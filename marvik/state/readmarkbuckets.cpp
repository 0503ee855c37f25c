#include "marvik/state/readmarkbuckets.h"

#include "marvik/state/readtable.h"
#include "marvik/state/sqlitestatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace {

// 4096 buckets: a million marks make blobs of about 2 KB, each within one page of the file, and
// a start steps 4096 rows. Part of the file's form: a change needs a schema step.
constexpr int kBucketBits = 12;

long long BucketOf(std::uint64_t hash) { return static_cast<long long>(hash >> (64 - kBucketBits)); }

// The blobs hold little-endian words.
void AppendWords(std::string_view bytes, std::vector<std::uint64_t>& words) {
  const size_t at = words.size();
  words.resize(at + bytes.size() / 8);
  std::memcpy(words.data() + at, bytes.data(), bytes.size() / 8 * 8);
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t i = at; i < words.size(); ++i) words[i] = __builtin_bswap64(words[i]);
  }
}

std::string Bytes(const std::uint64_t* words, size_t count) {
  std::string bytes(count * 8, '\0');
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t i = 0; i < count; ++i) {
      const std::uint64_t word = __builtin_bswap64(words[i]);
      std::memcpy(bytes.data() + i * 8, &word, 8);
    }
  } else {
    std::memcpy(bytes.data(), words, bytes.size());
  }
  return bytes;
}

// The words from `first` on are the blob of `bucket`: ascending and all of that bucket.
bool InForm(const std::vector<std::uint64_t>& words, size_t first, long long bucket) {
  for (size_t i = first; i < words.size(); ++i) {
    if (BucketOf(words[i]) != bucket || (i > first && words[i] < words[i - 1])) return false;
  }
  return true;
}

MarkLoad Ended(const CSqliteStatement& query) {
  return IsSqliteDamage(query.Code()) ? MarkLoad::Damaged : MarkLoad::Loaded;
}

// Writes the blobs of `sorted` (ascending), one row per bucket that has hashes.
bool WriteAll(sqlite3* db, const std::vector<std::uint64_t>& sorted) {
  CSqliteStatement clear(db, "DELETE FROM read_mark_bucket");
  CSqliteStatement insert(db, "INSERT INTO read_mark_bucket (bucket, hashes) VALUES (?, ?)");
  bool ok = clear.Run();
  for (size_t first = 0; ok && first < sorted.size();) {
    const long long bucket = BucketOf(sorted[first]);
    size_t end = first;
    while (end < sorted.size() && BucketOf(sorted[end]) == bucket) ++end;
    insert.Bind(0, bucket);
    insert.BindBlob(1, Bytes(sorted.data() + first, end - first));
    ok = insert.Run();
    first = end;
  }
  return ok;
}

// The database file's size from its pages, without a read of its own.
size_t FileBytes(sqlite3* db) {
  CSqliteStatement pages(db, "PRAGMA page_count");
  CSqliteStatement size(db, "PRAGMA page_size");
  return pages.Step() && size.Step() ? static_cast<size_t>(pages.Int(0) * size.Int(0)) : 0;
}

// What a mark takes in the file: its address row and its hash.
constexpr size_t kTypicalMarkBytes = 40;

}  // namespace

MarkLoad ReadMarkBuckets(sqlite3* db, std::vector<std::uint64_t>& sorted, const std::atomic<bool>& stop) {
  constexpr int kStopCheckEvery = 256;
  sorted.clear();
  // Room for the marks that the file's size suggests: a large array that grows is copied into
  // fresh memory, each page of which the system must supply again.
  sorted.reserve(FileBytes(db) / kTypicalMarkBytes);
  CSqliteStatement rows(db, "SELECT bucket, hashes FROM read_mark_bucket ORDER BY bucket");
  long long last = -1;
  int sinceCheck = 0;
  while (rows.Step()) {
    const long long bucket = rows.Int(0);
    const std::string_view bytes = rows.BlobView(1);
    if (bucket <= last || bytes.empty() || bytes.size() % 8 != 0) return MarkLoad::Stale;
    const size_t first = sorted.size();
    AppendWords(bytes, sorted);
    if (!InForm(sorted, first, bucket)) return MarkLoad::Stale;
    last = bucket;
    if (++sinceCheck == kStopCheckEvery) {
      sinceCheck = 0;
      if (stop.load(std::memory_order_relaxed)) return MarkLoad::Stopped;
    }
  }
  if (Ended(rows) == MarkLoad::Damaged) return MarkLoad::Damaged;
  if (!sorted.empty()) return MarkLoad::Loaded;
  CSqliteStatement any(db, "SELECT 1 FROM read_mark LIMIT 1");
  if (any.Step()) return MarkLoad::Stale;
  return Ended(any);
}

MarkLoad RebuildMarkBuckets(sqlite3* db, std::vector<std::uint64_t>& sorted, const std::atomic<bool>& stop,
                            bool& written) {
  constexpr int kStopCheckEvery = 4096;
  written = false;
  sorted.clear();
  // The write lock first, so that no other copy of the program changes the rows meanwhile.
  const bool locked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  MarkLoad result = MarkLoad::Loaded;
  {
    CSqliteStatement rows(db, "SELECT url FROM read_mark");
    int sinceCheck = 0;
    while (rows.Step()) {
      sorted.push_back(CReadTable::Hash(rows.View(0)));
      if (++sinceCheck == kStopCheckEvery) {
        sinceCheck = 0;
        if (stop.load(std::memory_order_relaxed)) {
          result = MarkLoad::Stopped;
          break;
        }
      }
    }
    if (result == MarkLoad::Loaded) result = Ended(rows);
  }
  if (result == MarkLoad::Loaded) {
    std::sort(sorted.begin(), sorted.end());
    written = locked && WriteAll(db, sorted) && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (locked && !written) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return result;
}

bool UpdateMarkBuckets(sqlite3* db, const std::vector<std::pair<std::uint64_t, bool>>& changes) {
  std::map<long long, std::vector<std::pair<std::uint64_t, bool>>> byBucket;
  for (const auto& change : changes) byBucket[BucketOf(change.first)].push_back(change);
  CSqliteStatement read(db, "SELECT hashes FROM read_mark_bucket WHERE bucket = ?");
  CSqliteStatement write(db, "INSERT OR REPLACE INTO read_mark_bucket (bucket, hashes) VALUES (?, ?)");
  CSqliteStatement remove(db, "DELETE FROM read_mark_bucket WHERE bucket = ?");
  bool ok = true;
  for (const auto& [bucket, bucketChanges] : byBucket) {
    std::vector<std::uint64_t> hashes;
    read.Bind(0, bucket);
    if (read.Step()) AppendWords(read.BlobView(0), hashes);
    ok = read.Good() && ok;
    read.Reset();
    for (const auto& [hash, added] : bucketChanges) {
      const auto at = std::lower_bound(hashes.begin(), hashes.end(), hash);
      if (added) {
        hashes.insert(at, hash);
      } else if (at != hashes.end() && *at == hash) {
        hashes.erase(at);
      }
    }
    if (hashes.empty()) {
      remove.Bind(0, bucket);
      ok = remove.Run() && ok;
    } else {
      write.Bind(0, bucket);
      write.BindBlob(1, Bytes(hashes.data(), hashes.size()));
      ok = write.Run() && ok;
    }
  }
  return ok;
}
