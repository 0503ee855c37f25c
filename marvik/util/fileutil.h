#pragma once

#include <string>

// Operations on files and directories. Stateless: construct one on the stack where needed.
// "/" is the separator; paths are code page 932 bytes passed to the system unchanged.
// Results are ints as each operation says; nothing is shown to the user and nothing is thrown.
class CFileUtil {
 public:
  // Copies the contents of directory `source` into `destination`, recursively. Each file goes
  // to destination + "/" + name, overwriting an existing one; `destination` is created first
  // when missing. A subdirectory's target is its path with every occurrence of `source`
  // replaced by `destination`. Failures inside the tree are ignored and the walk goes on;
  // symbolic links to directories are not followed. `passOn` is only handed on to the
  // recursive calls. Returns 0 once `source` could be listed, -1 when it cannot (a missing path
  // or a file; nothing is copied then).
  virtual int CopyDirectory(const std::string& source, const std::string& destination,
                            const std::string& passOn) const;
  // -1 when `source` does not exist (nothing is created); otherwise
  // CopyDirectory(source, destination, destination).
  virtual int CopyDirectoryIfExists(const std::string& source, const std::string& destination) const;
  // Creates every missing directory of `path` (trailing "/" optional). 0 when the directory
  // exists afterwards, -1 otherwise (for example when a file is in the way).
  virtual int MakeDirectory(const std::string& path) const;
  // Creates `path` empty, or truncates it to zero length. 0 on success, -1 on failure.
  virtual int CreateEmptyFile(const std::string& path) const;
  // Full, resolved path of the running program file; "" if unknown.
  virtual std::string GetModulePath() const;
  // Deletes a directory with DeleteDirectory, anything else (a file, a symbolic link even to a
  // directory) on its own. Non-zero on success, 0 on failure.
  virtual int DeletePath(const std::string& path) const;
  // Deletes the directory `path` (trailing "/" ignored) with everything in it. Failures inside
  // the tree are ignored; symbolic links are removed, never followed. 0 when `path` cannot be
  // listed (missing, a file, a symbolic link, or "/"); otherwise 1 when the directory itself
  // was removed at the end and 0 when it was not.
  virtual int DeleteDirectory(const std::string& path) const;
  // 1 when `path` exists and is a directory (symbolic links followed), 0 otherwise.
  virtual int IsDirectory(const std::string& path) const;
  // Creates a new, empty file with a unique name starting with "AIR" in the temporary
  // directory ($TMPDIR, else /tmp), readable and writable by its owner only, and returns its
  // full path; "" when the file cannot be created. The caller deletes the file.
  virtual std::string MakeTempFileName() const;
  virtual ~CFileUtil();
};
