// State files that are not what they claim (the current schema version without its tables, a
// table or column missing) and folders that cannot be written (read-only, full): what the open
// does with the file, what the user is told, and how often.
#include "marvik/state/statedatabase.h"
#include "marvik/state/stateschema.h"

#include "tests/support/smalldisk.h"
#include "tests/support/reportlog.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marvik::test::CSmallDisk;
using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;

void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

std::vector<std::string> FilesNamed(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

// What a run of the program leaves: a zoom, two addresses, a session and a read mark.
void FillFile(const std::string& path) {
  CStateDatabase db(path);
  db.SetZoom("example.org", 1.5);
  db.AddAddress("http://a.example/");
  db.AddAddress("http://b.example/");
  db.SaveSession({{{"http://a.example/", "A", "history"}}, 0});
  db.SetRead("http://site.example/read", true);
}

// Changes of every kind, each flushed on its own so that each is a transaction of its own.
void ChangeEverything(CStateDatabase& db, const std::string& tag) {
  db.SetZoom("example.org", 2.5);
  db.Flush();
  db.AddAddress("http://" + tag + ".example/");
  db.Flush();
  db.SaveSession({{{"http://" + tag + ".example/", tag, ""}}, 0});
  db.Flush();
  db.SetRead("http://site.example/" + tag, true);
  db.Flush();
}

// A file of the current version whose tables are not those of that version is moved aside as a
// damaged one, untouched, and a fresh one made, to which later writes stick; a file that is right
// (objects of the user's own beside its tables are let be) or of an older version is used and
// keeps its rows.
TEST(StateSchemaCheckTest, FilesWhoseTablesDoNotMatchTheirVersionGoAside) {
  const std::string current = std::to_string(state_schema::CurrentVersion());
  const struct {
    const char* name;
    const char* sql;  // run on a file the program filled; "" leaves it as it was
    bool fresh;       // instead: an empty database stamped with the current version
    bool aside;
  } cases[] = {
      {"current version, no tables", "", true, true},
      {"a table missing", "DROP TABLE zoom", false, true},
      {"a column missing", "ALTER TABLE session_tab DROP COLUMN history", false, true},
      {"a column of another type",
       "DROP TABLE read_mark_bucket; CREATE TABLE read_mark_bucket (bucket INTEGER PRIMARY KEY, hashes TEXT NOT NULL)",
       false, true},
      {"an index missing", "DROP INDEX address_history_used", false, true},
      {"an older version holding a later version's table",
       "DROP TABLE read_mark_bucket; CREATE TABLE read_mark_bucket (x); PRAGMA user_version = 2", false, true},
      {"the right tables", "", false, false},
      {"the right tables beside the user's own", "CREATE TABLE notes (x); CREATE INDEX zoom_by_factor ON zoom (factor)",
       false, false},
      {"an older version with its own tables",
       "DROP TABLE read_mark_bucket; DROP TABLE popup_site; PRAGMA user_version = 2", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTempDir dir;
    const std::string path = dir.File(CStateDatabase::kFileName);
    if (c.fresh) {
      RunSql(path, "PRAGMA user_version = " + current);
    } else {
      FillFile(path);
      if (c.sql[0] != '\0') RunSql(path, c.sql);
    }
    const std::string before = ReadFileBytes(path);
    {
      CStateDatabase db(path);
      db.WaitForMarks();
      const std::vector<std::string> aside = FilesNamed(dir.Path(), "state.db.damaged-");
      if (c.aside) {
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFileBytes(dir.File(aside[0])), before);
        EXPECT_NE(db.Problem().find("壊れていた"), std::string::npos) << db.Problem();
        EXPECT_NE(db.Problem().find(aside[0]), std::string::npos) << db.Problem();
        EXPECT_DOUBLE_EQ(db.Zoom("example.org"), 1.0);
      } else {
        EXPECT_TRUE(aside.empty());
        EXPECT_EQ(db.Problem(), "");
        EXPECT_DOUBLE_EQ(db.Zoom("example.org"), 1.5);
        EXPECT_EQ(db.Addresses(), (std::vector<std::string>{"http://b.example/", "http://a.example/"}));
        EXPECT_EQ(db.Session().tabs.size(), 1u);
      }
      ChangeEverything(db, "later");
    }
    CStateDatabase again(path);
    again.WaitForMarks();
    EXPECT_EQ(again.Problem(), "");
    EXPECT_DOUBLE_EQ(again.Zoom("example.org"), 2.5);
    ASSERT_FALSE(again.Addresses().empty());
    EXPECT_EQ(again.Addresses().front(), "http://later.example/");
    EXPECT_EQ(again.Session().tabs.size(), 1u);
    EXPECT_TRUE(again.IsRead("http://site.example/later"));
    EXPECT_EQ(again.IsRead("http://site.example/read"), !c.aside);
  }
}

// A state file or folder without write permission bits (read-only for the super-user too, whom
// the bits alone stop) is read as it is; the first change that cannot be written is reported,
// naming the file and why, and no later one is. The run goes on with its changes in memory, and
// the file is left as it was.
TEST(UnwritableStateTest, AReadOnlyFileOrFolderIsReportedOnceAndTheRunGoesOn) {
  const struct {
    const char* name;
    bool folder;
  } cases[] = {{"read-only file", false}, {"read-only folder", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTempDir dir;
    const std::string path = dir.File(CStateDatabase::kFileName);
    FillFile(path);
    const std::string target = c.folder ? dir.Path() : path;
    ASSERT_EQ(::chmod(target.c_str(), c.folder ? 0555 : 0444), 0);
    marvik::test::CReportLog reports;
    {
      CStateDatabase db(path);
      db.OnProblem(reports.Listener());
      db.WaitForMarks();
      for (const char* tag : {"one", "two", "three"}) ChangeEverything(db, tag);
      ASSERT_EQ(reports.Texts().size(), 1u);
      const std::string text = reports.Texts().front();
      EXPECT_NE(text.find("読み取り専用"), std::string::npos) << text;
      EXPECT_NE(text.find(path), std::string::npos) << text;
      EXPECT_DOUBLE_EQ(db.Zoom("example.org"), 2.5);
      EXPECT_TRUE(db.IsRead("http://site.example/three"));
      EXPECT_EQ(db.Addresses().front(), "http://three.example/");
    }
    EXPECT_EQ(reports.Texts().size(), 1u);
    ASSERT_EQ(::chmod(target.c_str(), c.folder ? 0755 : 0644), 0);
    CStateDatabase again(path);
    again.WaitForMarks();
    EXPECT_EQ(again.Problem(), "");
    EXPECT_DOUBLE_EQ(again.Zoom("example.org"), 1.5);
    EXPECT_FALSE(again.IsRead("http://site.example/one"));
  }
}

// A full disk: the changes that cannot be written are reported once, and once there is room
// again the later ones are written.
TEST(UnwritableStateTest, AFullDiskIsReportedOnce) {
  CSmallDisk disk("size=2m");
  if (!disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  const std::string path = disk.File(CStateDatabase::kFileName);
  FillFile(path);
  marvik::test::CReportLog reports;
  {
    CStateDatabase db(path);
    db.OnProblem(reports.Listener());
    db.WaitForMarks();
    ASSERT_TRUE(disk.Fill("filler"));
    const std::string padding(1000, 'p');
    for (int i = 0; i < 3000; ++i) {
      db.SetRead("http://site.example/" + std::to_string(i) + "/" + padding, true);
      db.Flush();
    }
    ASSERT_EQ(reports.Texts().size(), 1u);
    const std::string text = reports.Texts().front();
    EXPECT_NE(text.find("ディスクに空きがありません"), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_TRUE(db.IsRead("http://site.example/2999/" + padding));
    std::remove(disk.File("filler").c_str());
    db.SetZoom("example.org", 3.0);
  }
  EXPECT_EQ(reports.Texts().size(), 1u);
  CStateDatabase again(path);
  EXPECT_EQ(again.Problem(), "");
  EXPECT_DOUBLE_EQ(again.Zoom("example.org"), 3.0);
}

}  // namespace
