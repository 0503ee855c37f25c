#pragma once

#include <string>

// Splits a path string into its pieces. Stateless: construct one on the stack where needed.
// "/" is the only separator and there is no drive. The directory is everything up to and
// including the last "/"; the file name is the rest up to its last "."; the extension runs from
// that "." to the end (so a "." inside a directory name never counts). Paths are code page 932
// bytes; neither "/" nor "." can be the second byte of a double-byte character, so splitting on
// bytes is safe. Every result is a new string.
class CPathUtil {
 public:
  // The extension with its leading "." ("/a/b.c.txt" gives ".txt"); "" when there is none.
  virtual std::string GetExtension(const std::string& path) const;
  // The path without its extension ("/a/b.txt" gives "/a/b").
  virtual std::string RemoveExtension(const std::string& path) const;
  // `text` with every double quote removed; any string, not only a path.
  virtual std::string RemoveQuotes(const std::string& text) const;
  // File name and extension: everything after the last "/".
  virtual std::string GetFileName(const std::string& path) const;
  // The directory with its trailing "/", so a file name can be appended directly
  // ("/dir/prog" gives "/dir/"); "" for a bare file name.
  virtual std::string GetDirectory(const std::string& path) const;
  virtual ~CPathUtil();
};
