#include "marvik/state/readmarkloader.h"

#include "marvik/state/sqlitestatement.h"

#include <sqlite3.h>

#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

// How far each reader has got: the last address it has read (the highest for the one reading
// up, the lowest for the one reading down). Every address between a reader's start and its
// last one is in its batch.
class CMeeting final {
 public:
  // Records `last` for the reader going `up` (or down) and gives the other's, if it has one yet.
  std::optional<std::string> Exchange(bool up, std::string_view last) {
    const std::lock_guard lock(m_mutex);
    (up ? m_up : m_down) = std::string(last);
    return up ? m_down : m_up;
  }

 private:
  std::mutex m_mutex;
  std::optional<std::string> m_up;
  std::optional<std::string> m_down;
};

// Addresses are compared as SQLite orders the key (its BINARY collation: bytes, then length).
bool Passed(bool up, std::string_view url, const std::string& other) { return up ? url >= other : url <= other; }

// Reads the marks in key order, up or down, until the table ends or the address reached is one
// the other reader has read already (it has read all beyond it too), or `stop` is set.
MarkLoad Read(sqlite3* db, bool up, CMeeting& meeting, CReadTable::CBatch& batch, const std::atomic<bool>& stop) {
  constexpr int kExchangeEvery = 256;
  CSqliteStatement rows(db, up ? "SELECT url FROM read_mark ORDER BY url"
                               : "SELECT url FROM read_mark ORDER BY url DESC");
  std::optional<std::string> other;
  int sinceExchange = 0;
  while (rows.Step()) {
    const std::string_view url = rows.View(0);
    if (other && Passed(up, url, *other)) return MarkLoad::Loaded;
    batch.Add(url);
    if (++sinceExchange == kExchangeEvery) {
      sinceExchange = 0;
      if (stop.load(std::memory_order_relaxed)) return MarkLoad::Stopped;
      other = meeting.Exchange(up, url);
    }
  }
  return IsSqliteDamage(rows.Code()) ? MarkLoad::Damaged : MarkLoad::Loaded;
}

// The second reader, on a connection of its own; it reads nothing when that cannot be opened.
MarkLoad ReadDown(const std::string& path, CMeeting& meeting, CReadTable::CBatch& batch,
                  const std::atomic<bool>& stop) {
  sqlite3* db = nullptr;
  MarkLoad readable = MarkLoad::Loaded;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
    readable = Read(db, false, meeting, batch, stop);
  }
  sqlite3_close(db);
  return readable;
}

// The database file's size from its pages, without a read of its own.
size_t FileBytes(sqlite3* db) {
  CSqliteStatement pages(db, "PRAGMA page_count");
  CSqliteStatement size(db, "PRAGMA page_size");
  return pages.Step() && size.Step() ? static_cast<size_t>(pages.Int(0) * size.Int(0)) : 0;
}

// A mark's row in the file: a web address and the b-tree's own bytes for it.
constexpr size_t kTypicalRowBytes = 40;

}  // namespace

// The readers may overlap by the addresses read between two exchanges: the downward batch's
// tail (its lowest addresses) that the upward batch holds already is dropped.
MarkLoad LoadReadMarks(sqlite3* db, const std::string& path, CReadTable& table, const std::atomic<bool>& stop) {
  CMeeting meeting;
  std::vector<CReadTable::CBatch> batches(2);
  // Either reader may read every mark, and the upward batch takes the other's in the end: both
  // get room for as many as the file can hold at the size of a typical address. A large buffer
  // that grows is copied and unmapped, which stalls both readers.
  const size_t fileBytes = FileBytes(db);
  for (CReadTable::CBatch& batch : batches) batch.Reserve(fileBytes / kTypicalRowBytes, fileBytes);
  MarkLoad downRead = MarkLoad::Loaded;
  std::thread down([&] { downRead = ReadDown(path, meeting, batches[1], stop); });
  const MarkLoad upRead = Read(db, true, meeting, batches[0], stop);
  down.join();
  if (upRead == MarkLoad::Damaged || downRead == MarkLoad::Damaged) return MarkLoad::Damaged;
  if (upRead == MarkLoad::Stopped || downRead == MarkLoad::Stopped) return MarkLoad::Stopped;
  CReadTable::CBatch& upward = batches[0];
  CReadTable::CBatch& downward = batches[1];
  if (upward.Size() > 0) {
    const std::string_view highest = upward.At(upward.Size() - 1);
    size_t keep = downward.Size();
    while (keep > 0 && downward.At(keep - 1) <= highest) --keep;
    downward.Truncate(keep);
  }
  table.FillDistinct(std::move(batches));
  return MarkLoad::Loaded;
}
