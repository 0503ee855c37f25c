// The sites allowed to open windows without a click, as the state database keeps them: across a
// reopen, and in a file of the version before them, which keeps what it held.
#include "marvik/state/statedatabase.h"

#include "tests/state/markrows.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace {

using marvik::test::CTempDir;

class PopupSitesTest : public ::testing::Test {
 protected:
  std::string Path() const { return m_dir.File(CStateDatabase::kFileName); }
  std::unique_ptr<CStateDatabase> Open() const {
    auto db = std::make_unique<CStateDatabase>(Path());
    db->WaitForMarks();
    return db;
  }

  CTempDir m_dir;
};

// Allowing, forbidding (which forgets) and an empty host, each seen again after a reopen.
TEST_F(PopupSitesTest, AllowedHostsAreKeptAcrossAReopen) {
  {
    auto db = Open();
    EXPECT_FALSE(db->PopupsAllowed("a.example"));
    db->SetPopupsAllowed("a.example", true);
    db->SetPopupsAllowed("a.example", true);  // twice is once
    db->SetPopupsAllowed("b.example", true);
    db->SetPopupsAllowed("b.example", false);
    db->SetPopupsAllowed("c.example", false);  // never allowed: nothing to forget
    db->SetPopupsAllowed("", true);
    EXPECT_TRUE(db->PopupsAllowed("a.example"));
    EXPECT_FALSE(db->PopupsAllowed("b.example"));
  }
  auto db = Open();
  EXPECT_EQ(db->Problem(), "");
  EXPECT_TRUE(db->PopupsAllowed("a.example"));
  EXPECT_FALSE(db->PopupsAllowed("A.example"));  // hosts arrive lower case from the URL
  EXPECT_FALSE(db->PopupsAllowed("b.example"));
  EXPECT_FALSE(db->PopupsAllowed("c.example"));
  EXPECT_FALSE(db->PopupsAllowed(""));
  db->SetPopupsAllowed("a.example", false);
  db.reset();
  EXPECT_FALSE(Open()->PopupsAllowed("a.example"));
}

// A file of version 3 (read marks with their hash blobs, no sites) gains the sites' table and
// keeps its zoom, addresses and marks.
TEST_F(PopupSitesTest, VersionThreeGainsTheSitesAndKeepsItsRows) {
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &raw), SQLITE_OK);
    const std::string sql = std::string(marvik::test::kVersionTwoTables) +
        "CREATE TABLE read_mark_bucket (bucket INTEGER PRIMARY KEY, hashes BLOB NOT NULL);"
        "PRAGMA journal_mode = WAL;"
        "INSERT INTO zoom VALUES ('example.org', 1.25);"
        "INSERT INTO address_history VALUES ('http://a.example/', 1);"
        "INSERT INTO read_mark (url) VALUES ('http://site/a');"
        "PRAGMA user_version = 3;";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
  }
  {
    auto db = Open();
    EXPECT_EQ(db->Problem(), "");
    EXPECT_FALSE(db->PopupsAllowed("example.org"));
    db->SetPopupsAllowed("example.org", true);
  }
  auto db = Open();
  EXPECT_EQ(db->Problem(), "");
  EXPECT_TRUE(db->PopupsAllowed("example.org"));
  EXPECT_DOUBLE_EQ(db->Zoom("example.org"), 1.25);
  EXPECT_EQ(db->Addresses(), std::vector<std::string>{"http://a.example/"});
  EXPECT_TRUE(db->IsRead("http://site/a"));
}

}  // namespace
