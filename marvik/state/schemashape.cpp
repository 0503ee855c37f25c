#include "marvik/state/schemashape.h"

#include "marvik/state/sqlitestatement.h"
#include "marvik/state/stateschema.h"

#include <sqlite3.h>

#include <cctype>
#include <set>

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// One query for the columns of every table, one for the columns of every index, whatever the
// number of tables: the check runs at every start.
constexpr const char* kColumns =
    "SELECT m.name, c.name, c.type, c.\"notnull\", c.pk FROM sqlite_master AS m, pragma_table_info(m.name) AS c"
    " WHERE m.type = 'table' ORDER BY m.name, c.cid";
constexpr const char* kIndexColumns =
    "SELECT l.name, m.name, l.\"unique\", l.origin, l.partial, i.name"
    " FROM sqlite_master AS m, pragma_index_list(m.name) AS l, pragma_index_info(l.name) AS i"
    " WHERE m.type = 'table' ORDER BY l.name, i.seqno";

}  // namespace

CSchemaShape::CSchemaShape(sqlite3* db) {
  CSqliteStatement columns(db, kColumns);
  while (columns.Step()) {
    std::string& table = m_objects["table " + Lower(columns.Text(0))];
    table += columns.Text(1) + "|" + columns.Text(2) + "|" + std::to_string(columns.Int(3)) + "|" +
             std::to_string(columns.Int(4)) + "\n";
  }
  CSqliteStatement indexes(db, kIndexColumns);
  while (columns.Good() && indexes.Step()) {
    std::string& index = m_objects["index " + Lower(indexes.Text(0))];
    if (index.empty()) {
      index = "on " + Lower(indexes.Text(1)) + "|" + std::to_string(indexes.Int(2)) + "|" + indexes.Text(3) + "|" +
              std::to_string(indexes.Int(4)) + "\n";
    }
    index += indexes.Text(5) + "\n";
  }
  m_code = !columns.Good() ? columns.Code() : !indexes.Good() ? indexes.Code() : SQLITE_OK;
}

// Made in memory by the steps themselves; Code() says whether that worked.
CSchemaShape CSchemaShape::OfVersion(int version) {
  CSchemaShape shape;
  shape.m_code = SQLITE_ERROR;
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) == SQLITE_OK && state_schema::Create(db, version)) shape = CSchemaShape(db);
  sqlite3_close(db);
  return shape;
}

bool CSchemaShape::Fits(int version) const {
  static const CSchemaShape current = OfVersion(state_schema::CurrentVersion());
  const CSchemaShape older = version != state_schema::CurrentVersion() ? OfVersion(version) : CSchemaShape();
  const CSchemaShape& expected = version != state_schema::CurrentVersion() ? older : current;
  // Without the steps' own shape there is nothing to hold the file to; a good file is not to be
  // moved aside for that (a bad one then fails as it would have without the check: its first
  // failed write is reported).
  if (current.m_code != SQLITE_OK || expected.m_code != SQLITE_OK) return true;
  std::set<std::string> names;
  for (const auto& [name, description] : current.m_objects) names.insert(name);
  for (const auto& [name, description] : expected.m_objects) names.insert(name);
  for (const std::string& name : names) {
    const auto want = expected.m_objects.find(name);
    const auto have = m_objects.find(name);
    const bool wanted = want != expected.m_objects.end();
    if (wanted != (have != m_objects.end())) return false;
    if (wanted && want->second != have->second) return false;
  }
  return true;
}
