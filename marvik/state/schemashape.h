#pragma once

#include <map>
#include <string>

struct sqlite3;

// The tables and indexes of a database as SQLite describes them: each table's columns (name,
// declared type, NOT NULL, place in the primary key, in order) and each index's table, kind and
// columns, keyed by their names in lower case (SQLite's names ignore case).
//
// A file is used only when its shape fits the one that the schema's steps give a fresh database
// of its version, so that a step added later is checked with no change here. Objects under names
// that the program never uses (a table or index of the user's own) are let be; the program's own
// must be exactly as its steps make them.
class CSchemaShape final {
 public:
  // Read from `db` with two queries; Code() says whether that worked.
  explicit CSchemaShape(sqlite3* db);

  // SQLITE_OK, or the code that kept the shape from being read.
  int Code() const { return m_code; }
  // True when every object that the steps make, at `version` or at the current version, is here
  // as at `version`: present and the same when the steps of `version` make it, absent when only
  // a later step does. The current version's shape is made once per process; true when the
  // steps' shape cannot be made (no memory), so that a file is never put aside for that.
  bool Fits(int version) const;

 private:
  CSchemaShape() = default;
  static CSchemaShape OfVersion(int version);

  std::map<std::string, std::string> m_objects;  // "table name" / "index name" -> its description
  int m_code = 0;
};
