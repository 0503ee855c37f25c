#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What tells one version of a file from another without reading it: its device and inode (a file
// replaced by a rename is a new inode), its size and its modification and change times in
// nanoseconds. A store that holds a file's content in memory compares stamps to learn whether
// another program changed the file since it was read.
struct CFileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;

  bool operator==(const CFileStamp&) const = default;

  // The stamp of the file at `path`; nullopt when there is no such file (or it cannot be seen).
  static std::optional<CFileStamp> Of(const std::string& path);
  // The stamp of the open file `fd`; nullopt when it cannot be asked.
  static std::optional<CFileStamp> OfDescriptor(int fd);
};
