#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

// Result codes that say the file itself is unreadable, not that the folder or the disk failed.
inline bool IsSqliteDamage(int code) {
  code &= 0xFF;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT;
}

// One prepared statement, finalised with the object. Binds and reads by 0-based position
// (SQLite's own binds count from 1).
class CSqliteStatement final {
 public:
  CSqliteStatement(sqlite3* db, const char* sql) : m_code(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr)) {}
  ~CSqliteStatement() { sqlite3_finalize(m_stmt); }
  CSqliteStatement(const CSqliteStatement&) = delete;
  CSqliteStatement& operator=(const CSqliteStatement&) = delete;

  bool Ok() const { return m_stmt != nullptr; }
  // The result code of the preparation or of the last step.
  int Code() const { return m_code; }
  void Bind(int i, std::string_view text) {
    sqlite3_bind_text(m_stmt, i + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void BindBlob(int i, std::string_view bytes) {
    sqlite3_bind_blob(m_stmt, i + 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  void Bind(int i, double value) { sqlite3_bind_double(m_stmt, i + 1, value); }
  void Bind(int i, long long value) { sqlite3_bind_int64(m_stmt, i + 1, value); }
  // One step of a query: true while it yields a row.
  bool Step() {
    if (m_stmt == nullptr) return false;
    m_code = sqlite3_step(m_stmt);
    return m_code == SQLITE_ROW;
  }
  // False when the last step failed (neither a row nor the end).
  bool Good() const { return m_code == SQLITE_OK || m_code == SQLITE_ROW || m_code == SQLITE_DONE; }
  // Makes a query ready to run again with new binds.
  void Reset() { sqlite3_reset(m_stmt); }
  // Runs a statement that yields no rows, then makes it ready for new binds.
  bool Run() {
    const bool ok = m_stmt != nullptr && sqlite3_step(m_stmt) == SQLITE_DONE;
    sqlite3_reset(m_stmt);
    return ok;
  }
  std::string Text(int i) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_stmt, i))) : std::string();
  }
  // The text of a column without a copy: valid until the next step.
  std::string_view View(int i) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return text != nullptr ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(m_stmt, i)))
                           : std::string_view();
  }
  std::string Blob(int i) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
    return bytes != nullptr ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(m_stmt, i))) : std::string();
  }
  // The bytes of a blob column without a copy: valid until the next step.
  std::string_view BlobView(int i) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
    return bytes != nullptr ? std::string_view(bytes, static_cast<size_t>(sqlite3_column_bytes(m_stmt, i)))
                            : std::string_view();
  }
  double Double(int i) const { return sqlite3_column_double(m_stmt, i); }
  long long Int(int i) const { return sqlite3_column_int64(m_stmt, i); }

 private:
  sqlite3_stmt* m_stmt = nullptr;
  int m_code;
};
