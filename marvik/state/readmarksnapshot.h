#pragma once

#include <string>
#include <unordered_set>

// The read marks of a state database as they are on disk now, read without writing anything:
// for a tool that runs beside the browser, which may be writing the same file (WAL lets the
// reader see the last committed marks without blocking the writer).
class CReadMarkSnapshot final {
 public:
  // Reads the marks of the database at `path`. A missing file, or one from before read marks
  // existed, holds none; false (with `problem` set, UTF-8) when the file cannot be read.
  bool Load(const std::string& path, std::string& problem);
  bool IsRead(const std::string& url) const { return m_read.count(url) != 0; }
  size_t Count() const { return m_read.size(); }

 private:
  std::unordered_set<std::string> m_read;
};
