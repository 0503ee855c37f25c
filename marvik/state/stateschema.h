#pragma once

struct sqlite3;

// The tables of the state database, by schema version (PRAGMA user_version). Each version adds
// to the one before; a database is brought up to date one step at a time, so a later table (read
// marks, say) is one more step at the end and no existing step ever changes.
namespace state_schema {

// The version this program writes; a database with a higher one is from a newer program.
int CurrentVersion();

// Brings `db` from version `from` up to CurrentVersion() in one transaction, ending with the new
// user_version. False (and the database as it was) when a step fails.
bool Migrate(sqlite3* db, int from);

// Makes in the empty `db` the tables of `version` (no user_version stamp, no transaction): what a
// file of that version holds, for a check to compare a file with.
bool Create(sqlite3* db, int version);

}  // namespace state_schema
