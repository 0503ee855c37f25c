#include "marvik/state/readtable.h"
#include "marvik/state/statedatabase.h"
#include "marvik/state/stateschema.h"

#include "tests/state/markrows.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

// Runs `sql` on the file at `path` through a connection of its own.
void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

// The hashes of the file's address rows, sorted, and the hashes its blobs hold, in the order of
// their buckets: a start reads only the blobs, so the two must be the same.
struct FileHashes {
  std::vector<std::uint64_t> ofRows;
  std::vector<std::uint64_t> inBlobs;
};
FileHashes ReadFileHashes(const std::string& path) {
  FileHashes hashes;
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* rows = nullptr;
  sqlite3_prepare_v2(raw, "SELECT url FROM read_mark", -1, &rows, nullptr);
  while (sqlite3_step(rows) == SQLITE_ROW) {
    hashes.ofRows.push_back(CReadTable::Hash(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))));
  }
  sqlite3_finalize(rows);
  sqlite3_stmt* blobs = nullptr;
  sqlite3_prepare_v2(raw, "SELECT hashes FROM read_mark_bucket ORDER BY bucket", -1, &blobs, nullptr);
  while (sqlite3_step(blobs) == SQLITE_ROW) {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(blobs, 0));
    const int size = sqlite3_column_bytes(blobs, 0);
    for (int at = 0; at + 8 <= size; at += 8) {
      std::uint64_t hash = 0;
      for (int i = 0; i < 8; ++i) hash |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
      hashes.inBlobs.push_back(hash);
    }
  }
  sqlite3_finalize(blobs);
  sqlite3_close(raw);
  std::sort(hashes.ofRows.begin(), hashes.ofRows.end());
  return hashes;
}

class StateDatabaseTest : public ::testing::Test {
 protected:
  std::string Path() const { return m_dir.File(CStateDatabase::kFileName); }
  // Opened, with the marks read (they are read in the background).
  std::unique_ptr<CStateDatabase> Open() const {
    auto db = std::make_unique<CStateDatabase>(Path());
    db->WaitForMarks();
    return db;
  }

  // The files of the folder whose names start with the database's name and `infix`.
  std::vector<std::string> FilesNamed(const std::string& infix) const {
    std::vector<std::string> names;
    const std::string prefix = std::string(CStateDatabase::kFileName) + infix;
    for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
  }

  // Writes some of everything the database keeps.
  static void Fill(CStateDatabase& db) {
    db.SetZoom("example.org", 1.5);
    db.SetZoom("127.0.0.1", 0.67);
    db.AddAddress("http://a.example/");
    db.AddAddress("http://b.example/");
    db.SaveSession(Session());
  }
  static CSavedSession Session() {
    return {{{"http://a.example/", "A", std::string("\0\1history", 9)}, {"http://b.example/", "B ページ", ""}}, 1};
  }

  CTempDir m_dir;
};

TEST_F(StateDatabaseTest, ReopenKeepsEverything) {
  {
    auto db = Open();
    EXPECT_EQ(db->Problem(), "");
    Fill(*db);
  }
  auto db = Open();
  EXPECT_EQ(db->Problem(), "");
  EXPECT_DOUBLE_EQ(db->Zoom("example.org"), 1.5);
  EXPECT_DOUBLE_EQ(db->Zoom("127.0.0.1"), 0.67);
  EXPECT_DOUBLE_EQ(db->Zoom("other.example"), 1.0);
  EXPECT_EQ(db->Addresses(), (std::vector<std::string>{"http://b.example/", "http://a.example/"}));
  EXPECT_EQ(db->Session(), Session());
}

// The file is in WAL mode and stamped with the schema version, so a later program can migrate it.
TEST_F(StateDatabaseTest, FileIsWalWithSchemaVersion) {
  Open()->SetZoom("example.org", 2.0);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), state_schema::CurrentVersion());
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
}

TEST_F(StateDatabaseTest, AddressHistoryHoldsEachAddressOnceMostRecentFirst) {
  {
    auto db = Open();
    for (const char* url : {"http://a/", "http://b/", "http://a/", "http://c/", "", "http://b/"}) db->AddAddress(url);
    EXPECT_EQ(db->Addresses(), (std::vector<std::string>{"http://b/", "http://c/", "http://a/"}));
  }
  EXPECT_EQ(Open()->Addresses(), (std::vector<std::string>{"http://b/", "http://c/", "http://a/"}));
}

TEST_F(StateDatabaseTest, AddressHistoryKeepsTheNewestUpToItsLimit) {
  const size_t limit = CStateDatabase::kMaxAddresses;
  {
    auto db = Open();
    for (size_t i = 0; i < limit + 5; ++i) db->AddAddress("http://site/" + std::to_string(i));
    ASSERT_EQ(db->Addresses().size(), limit);
  }
  const std::vector<std::string> kept = Open()->Addresses();
  ASSERT_EQ(kept.size(), limit);
  EXPECT_EQ(kept.front(), "http://site/" + std::to_string(limit + 4));
  EXPECT_EQ(kept.back(), "http://site/5");
}

// A zoom back to 100 % is forgotten rather than kept as 1.0.
TEST_F(StateDatabaseTest, ZoomOfOneForgetsTheHost) {
  {
    auto db = Open();
    db->SetZoom("example.org", 1.25);
    db->SetZoom("example.org", 1.0);
  }
  EXPECT_DOUBLE_EQ(Open()->Zoom("example.org"), 1.0);
}

TEST_F(StateDatabaseTest, SessionIsReplacedAsAWhole) {
  {
    auto db = Open();
    db->SaveSession(Session());
    db->SaveSession({{{"http://only/", "Only", "h"}}, 0});
  }
  EXPECT_EQ(Open()->Session(), (CSavedSession{{{"http://only/", "Only", "h"}}, 0}));
}

// Files SQLite cannot use are moved aside with their bytes intact, and a fresh database works.
TEST_F(StateDatabaseTest, DamagedFileIsMovedAsideAndAFreshOneMade) {
  std::string realFile;
  {
    CTempDir other;
    { CStateDatabase db(other.File("x.db")); Fill(db); }
    realFile = ReadFileBytes(other.File("x.db"));
  }
  ASSERT_GT(realFile.size(), 1024u);
  std::string corruptPages = realFile;
  for (size_t i = 100; i < corruptPages.size(); ++i) corruptPages[i] = '\xFF';
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"text", std::string("this is not a database, just text that a user saved here\n", 58)},
      {"truncated header", realFile.substr(0, 50)},
      {"corrupt pages", corruptPages},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTempDir dir;
    const std::string path = dir.File(CStateDatabase::kFileName);
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    {
      CStateDatabase db(path);
      EXPECT_NE(db.Problem().find("壊れていた"), std::string::npos) << db.Problem();
      EXPECT_DOUBLE_EQ(db.Zoom("example.org"), 1.0);
      db.SetZoom("example.org", 3.0);
    }
    bool foundAside = false;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("state.db.damaged-", 0) != 0) continue;
      foundAside = true;
      EXPECT_EQ(ReadFileBytes(entry.path().string()), c.bytes);
    }
    EXPECT_TRUE(foundAside);
    CStateDatabase again(path);
    EXPECT_EQ(again.Problem(), "");
    EXPECT_DOUBLE_EQ(again.Zoom("example.org"), 3.0);
  }
}

// A database of a newer program is kept for that program, unchanged, and not opened here.
TEST_F(StateDatabaseTest, NewerVersionIsMovedAsideUntouched) {
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &raw), SQLITE_OK);
    const std::string sql = "CREATE TABLE future (x); PRAGMA user_version = " +
                            std::to_string(state_schema::CurrentVersion() + 1);
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  const std::string newer = ReadFileBytes(Path());
  {
    auto db = Open();
    EXPECT_NE(db->Problem().find("新しい版"), std::string::npos) << db->Problem();
    db->AddAddress("http://fresh/");
  }
  const std::vector<std::string> aside = FilesNamed(".newer-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFileBytes(m_dir.File(aside[0])), newer);
  auto db = Open();
  EXPECT_EQ(db->Problem(), "");
  EXPECT_EQ(db->Addresses(), std::vector<std::string>{"http://fresh/"});
}

// A folder that cannot hold the file leaves the state working for the run, in memory.
TEST_F(StateDatabaseTest, UnopenableFileKeepsStateInMemory) {
  CStateDatabase db(m_dir.File("missing-folder/state.db"));
  EXPECT_NE(db.Problem(), "");
  db.SetZoom("example.org", 2.0);
  db.AddAddress("http://a/");
  db.Flush();
  EXPECT_DOUBLE_EQ(db.Zoom("example.org"), 2.0);
  EXPECT_EQ(db.Addresses(), std::vector<std::string>{"http://a/"});
}

// A database of an earlier version is brought up to date and keeps its rows.
TEST_F(StateDatabaseTest, MigrationRunsFromAnEmptyFile) {
  ASSERT_TRUE(WriteFileBytes(Path(), ""));
  auto db = Open();
  EXPECT_EQ(db->Problem(), "");
  db->SetZoom("example.org", 1.1);
  db.reset();
  EXPECT_DOUBLE_EQ(Open()->Zoom("example.org"), 1.1);
}

// Marks are kept by address, survive a reopen, and an unmark is written too.
TEST_F(StateDatabaseTest, ReadMarksAreKeptByAddress) {
  {
    auto db = Open();
    db->SetRead("http://site/a", true);
    db->SetRead("http://site/b", true);
    db->SetRead("http://site/c", true);
    db->SetRead("http://site/b", false);
    db->SetRead("", true);  // no address, no mark
    EXPECT_TRUE(db->IsRead("http://site/a"));
    EXPECT_FALSE(db->IsRead("http://site/b"));
  }
  auto db = Open();
  EXPECT_TRUE(db->IsRead("http://site/a"));
  EXPECT_FALSE(db->IsRead("http://site/b"));
  EXPECT_TRUE(db->IsRead("http://site/c"));
  EXPECT_FALSE(db->IsRead(""));
  EXPECT_EQ(db->ReadCount(), 2u);
}

// Breaks the last leaf page of `table` in the file (its first byte then names no kind of b-tree
// page); `bytes` gets the file as it is then.
void DamageLastLeaf(const std::string& path, const char* table, std::string& bytes) {
  int page = 0;
  int pageSize = 0;
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw,
                                 "SELECT pageno, pgsize FROM dbstat WHERE name = ? AND pagetype = 'leaf'"
                                 " ORDER BY path DESC LIMIT 1",
                                 -1, &query, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(query, 1, table, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    page = sqlite3_column_int(query, 0);
    pageSize = sqlite3_column_int(query, 1);
    sqlite3_finalize(query);
    sqlite3_close(raw);
  }
  ASSERT_GT(page, 1);
  bytes = ReadFileBytes(path);
  const size_t at = static_cast<size_t>(page - 1) * static_cast<size_t>(pageSize);
  ASSERT_LT(at, bytes.size());
  bytes[at] = '\x42';
  ASSERT_TRUE(WriteFileBytes(path, bytes));
}

// Damage deep in what a start reads of the marks (their hash blobs) is met while they are read:
// the file is moved aside as it was, and nothing read from it before the damage stays in memory.
TEST_F(StateDatabaseTest, DamageFoundWhileTheMarksAreReadLeavesNothingOfTheFile) {
  constexpr int kMarks = 3000;  // blobs on several leaf pages
  {
    auto db = Open();
    Fill(*db);
    for (int i = 0; i < kMarks; ++i) db->SetRead("http://site/" + std::to_string(i), true);
  }
  std::string bytes;
  ASSERT_NO_FATAL_FAILURE(DamageLastLeaf(Path(), "read_mark_bucket", bytes));

  // The marks are read after the constructor returns: the report may come from the writer.
  auto db = std::make_unique<CStateDatabase>(Path());
  std::mutex mutex;
  std::vector<std::string> reports;
  db->OnProblem([&](const std::string& problem) {
    const std::lock_guard lock(mutex);
    reports.push_back(problem);
  });
  db->WaitForMarks();
  EXPECT_NE(db->Problem().find("壊れていた"), std::string::npos) << db->Problem();
  {
    const std::lock_guard lock(mutex);
    EXPECT_EQ(reports, std::vector<std::string>{db->Problem()});
  }
  EXPECT_EQ(db->ReadCount(), 0u);
  EXPECT_FALSE(db->IsRead("http://site/0"));
  EXPECT_DOUBLE_EQ(db->Zoom("example.org"), 1.0);
  EXPECT_TRUE(db->Addresses().empty());
  EXPECT_EQ(db->Session(), CSavedSession());
  const std::vector<std::string> aside = FilesNamed(".damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFileBytes(m_dir.File(aside[0])), bytes);
}

// The addresses themselves are not read at a start (their hashes are): damage among them is found
// by the check that runs once the program has started. That run has every mark; the next start
// moves the file aside.
TEST_F(StateDatabaseTest, DamageAmongTheAddressesIsFoundOnceStartedAndMovedAsideNextTime) {
  {
    auto db = Open();
    Fill(*db);
    for (int i = 0; i < 3000; ++i) db->SetRead("http://site/" + std::to_string(i), true);
  }
  std::string bytes;
  ASSERT_NO_FATAL_FAILURE(DamageLastLeaf(Path(), "read_mark", bytes));
  {
    auto db = Open();
    EXPECT_EQ(db->Problem(), "");
    EXPECT_EQ(db->ReadCount(), 3000u);
    EXPECT_TRUE(db->IsRead("http://site/2999"));
    db->Flush();
    EXPECT_EQ(FilesNamed("-check").size(), 1u);
  }
  auto db = Open();
  EXPECT_NE(db->Problem().find("壊れていた"), std::string::npos) << db->Problem();
  EXPECT_EQ(db->ReadCount(), 0u);
  EXPECT_EQ(FilesNamed(".damaged-").size(), 1u);
}

// Damage in pages a start never reads (here the list of free pages) is found by the check that
// runs once the program has started: that run goes on with everything it read, and the next
// start moves the file aside.
TEST_F(StateDatabaseTest, DamageTheStartDoesNotReadIsMovedAsideAtTheNextStart) {
  {
    auto db = Open();
    Fill(*db);
    for (int i = 0; i < 3000; ++i) db->SetRead("http://site/" + std::to_string(i), true);
    db->Flush();
    for (int i = 0; i < 3000; ++i) db->SetRead("http://site/" + std::to_string(i), false);
  }
  std::string bytes = ReadFileBytes(Path());
  ASSERT_GT(bytes.size(), 100u);
  auto number = [&bytes](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
  };
  const uint32_t pageSize = number(16) >> 16;  // two bytes at 16
  const uint32_t trunk = number(32);           // the first page of the free list
  ASSERT_GT(trunk, 1u) << "the unmarks left no free pages";
  const size_t at = static_cast<size_t>(trunk - 1) * pageSize;
  ASSERT_LT(at + 4, bytes.size());
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = '\xFF';  // the next list page: far beyond the file
  ASSERT_TRUE(WriteFileBytes(Path(), bytes));

  {
    auto db = Open();
    EXPECT_EQ(db->Problem(), "");
    EXPECT_DOUBLE_EQ(db->Zoom("example.org"), 1.5);
    db->Flush();
    EXPECT_EQ(FilesNamed("-check").size(), 1u);
  }
  auto db = Open();
  EXPECT_NE(db->Problem().find("壊れていた"), std::string::npos) << db->Problem();
  EXPECT_DOUBLE_EQ(db->Zoom("example.org"), 1.0);
  EXPECT_EQ(FilesNamed(".damaged-").size(), 1u);
  EXPECT_TRUE(FilesNamed("-check").empty());
  db.reset();
  EXPECT_EQ(Open()->Problem(), "");
}

// A snapshot keeps the marks as they were when taken; later changes reach the next one.
TEST_F(StateDatabaseTest, ASnapshotKeepsTheMarksOfItsMoment) {
  auto db = Open();
  db->SetRead("http://site/a", true);
  db->SetRead("http://site/b", true);
  const auto before = db->ReadSnapshot();
  db->SetRead("http://site/a", false);
  db->SetRead("http://site/c", true);
  EXPECT_TRUE(before->IsRead("http://site/a"));
  EXPECT_TRUE(before->IsRead("http://site/b"));
  EXPECT_FALSE(before->IsRead("http://site/c"));
  const auto after = db->ReadSnapshot();
  EXPECT_FALSE(after->IsRead("http://site/a"));
  EXPECT_TRUE(after->IsRead("http://site/b"));
  EXPECT_TRUE(after->IsRead("http://site/c"));
  EXPECT_FALSE(db->IsRead("http://site/a"));
  EXPECT_EQ(db->ReadCount(), 2u);
}

// Marks changed while snapshots are held are kept beside the shared table and folded into it once
// none holds it: every snapshot keeps answering for its moment, the database for now, and the
// file ends up with the latest marks (its hash blobs too).
TEST_F(StateDatabaseTest, MarksChangedWhileSnapshotsAreHeldAgreeWithAModel) {
  constexpr int kUrls = 40;
  auto url = [](int i) { return "http://site/" + std::to_string(i); };
  std::mt19937 random(11);
  std::set<int> now;
  struct Held {
    std::shared_ptr<const CStateDatabase::CReadSnapshot> snapshot;
    std::set<int> marks;
  };
  std::vector<Held> held;
  {
    auto db = Open();
    for (int step = 0; step < 3000; ++step) {
      const unsigned what = random() % 10;
      if (what == 0 && held.size() < 3) {
        held.push_back({db->ReadSnapshot(), now});
      } else if (what == 1 && !held.empty()) {
        held.erase(held.begin() + static_cast<long>(random() % held.size()));
      } else {
        const int i = static_cast<int>(random() % kUrls);
        const bool read = random() % 2 == 0;
        db->SetRead(url(i), read);
        if (read) {
          now.insert(i);
        } else {
          now.erase(i);
        }
      }
      ASSERT_EQ(db->ReadCount(), now.size()) << step;
      for (int i = 0; i < kUrls; ++i) {
        ASSERT_EQ(db->IsRead(url(i)), now.count(i) == 1) << step << " " << i;
        for (const Held& h : held) ASSERT_EQ(h.snapshot->IsRead(url(i)), h.marks.count(i) == 1) << step << " " << i;
      }
    }
    held.clear();
  }
  const FileHashes written = ReadFileHashes(Path());
  EXPECT_EQ(written.inBlobs, written.ofRows);
  EXPECT_EQ(written.ofRows.size(), now.size());
  auto db = Open();
  EXPECT_EQ(db->ReadCount(), now.size());
  for (int i = 0; i < kUrls; ++i) EXPECT_EQ(db->IsRead(url(i)), now.count(i) == 1) << i;
}

// A database written before read marks existed gains them and keeps what it held.
TEST_F(StateDatabaseTest, VersionOneGainsReadMarksAndKeepsItsRows) {
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &raw), SQLITE_OK);
    const char* sql =
        "CREATE TABLE zoom (host TEXT PRIMARY KEY, factor REAL NOT NULL);"
        "CREATE TABLE address_history (url TEXT PRIMARY KEY, used INTEGER NOT NULL);"
        "CREATE INDEX address_history_used ON address_history (used);"
        "CREATE TABLE session_tab (position INTEGER PRIMARY KEY, url TEXT NOT NULL, title TEXT NOT NULL,"
        " history BLOB, active INTEGER NOT NULL DEFAULT 0);"
        "INSERT INTO zoom VALUES ('example.org', 1.25);"
        "PRAGMA user_version = 1;";
    ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  {
    auto db = Open();
    EXPECT_EQ(db->Problem(), "");
    EXPECT_DOUBLE_EQ(db->Zoom("example.org"), 1.25);
    db->SetRead("http://site/a", true);
  }
  auto db = Open();
  EXPECT_DOUBLE_EQ(db->Zoom("example.org"), 1.25);
  EXPECT_TRUE(db->IsRead("http://site/a"));
}

// A file whose marks have no hash blobs yet (one of the version before them, made with that
// version's own statements) or whose blobs are not in their form has its marks read from their
// addresses; the blobs are made anew from them, and later marks keep them right.
TEST_F(StateDatabaseTest, MarksWithoutTheirHashesInFormAreReadFromTheirAddresses) {
  constexpr int kMarks = 5000;
  auto url = [](int i) { return "http://site.example/articles/" + std::to_string(i) + ".html"; };
  std::string rows;
  for (int i = 0; i < kMarks; ++i) rows += (i == 0 ? "('" : ", ('") + url(i) + "')";
  const std::string versionTwo = std::string(marvik::test::kVersionTwoTables) +
      "PRAGMA journal_mode = WAL;"
      "INSERT INTO zoom VALUES ('example.org', 1.25);"
      "INSERT INTO read_mark (url) VALUES " + rows + ";"
      "PRAGMA user_version = 2;";
  const std::string firstBucket = "(SELECT min(bucket) FROM read_mark_bucket)";
  const std::string lastBucket = "(SELECT max(bucket) FROM read_mark_bucket)";
  const struct {
    const char* name;
    std::string change;  // run on a file of the current version holding the marks
  } cases[] = {
      {"a file of the version before the hashes", ""},
      {"no blobs", "DELETE FROM read_mark_bucket"},
      {"a blob of no whole number of hashes", "UPDATE read_mark_bucket SET hashes = X'0102030405' WHERE bucket = " +
                                                  firstBucket},
      {"an empty blob", "UPDATE read_mark_bucket SET hashes = X'' WHERE bucket = " + firstBucket},
      {"a blob of another bucket's hashes",
       "UPDATE read_mark_bucket SET hashes = (SELECT hashes FROM read_mark_bucket WHERE bucket = " + lastBucket +
           ") WHERE bucket = " + firstBucket},
      {"a blob out of order", "UPDATE read_mark_bucket SET hashes = substr(hashes, 9) || substr(hashes, 1, 8)"
                              " WHERE bucket = (SELECT max(bucket) FROM read_mark_bucket WHERE length(hashes) >= 16)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path());
    fs::remove(Path() + "-wal");
    fs::remove(Path() + "-shm");
    ASSERT_NO_FATAL_FAILURE(RunSql(Path(), versionTwo));
    if (!c.change.empty()) {
      Open().reset();  // the file at the current version, with its blobs
      ASSERT_NO_FATAL_FAILURE(RunSql(Path(), c.change));
      const FileHashes changed = ReadFileHashes(Path());
      ASSERT_NE(changed.inBlobs, changed.ofRows);
    }
    {
      auto db = Open();
      EXPECT_EQ(db->Problem(), "");
      EXPECT_DOUBLE_EQ(db->Zoom("example.org"), 1.25);
      ASSERT_EQ(db->ReadCount(), static_cast<size_t>(kMarks));
      for (int i = 0; i < kMarks; ++i) ASSERT_TRUE(db->IsRead(url(i))) << i;
      EXPECT_FALSE(db->IsRead(url(kMarks)));
      db->SetRead(url(kMarks), true);
      db->SetRead(url(0), false);
    }
    const FileHashes rebuilt = ReadFileHashes(Path());
    EXPECT_EQ(rebuilt.inBlobs, rebuilt.ofRows);
    EXPECT_EQ(rebuilt.ofRows.size(), static_cast<size_t>(kMarks));
    auto db = Open();
    EXPECT_EQ(db->ReadCount(), static_cast<size_t>(kMarks));
    EXPECT_FALSE(db->IsRead(url(0)));
    EXPECT_TRUE(db->IsRead(url(kMarks)));
  }
}

}  // namespace
