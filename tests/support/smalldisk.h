#pragma once

#include "tests/support/tempdir.h"

#include <string>

namespace marvik::test {

// A small file system of its own (tmpfs of `size`, e.g. "size=64k") in a fresh folder, unmounted
// with the object. Mounted() is false where the sandbox allows no mount; the folder is then a
// plain one.
class CSmallDisk final {
 public:
  explicit CSmallDisk(const char* size);
  ~CSmallDisk();
  CSmallDisk(const CSmallDisk&) = delete;
  CSmallDisk& operator=(const CSmallDisk&) = delete;

  bool Mounted() const { return m_mounted; }
  // The folder; ends in "/".
  const std::string& Path() const { return m_dir.Path(); }
  std::string File(const std::string& name) const { return m_dir.File(name); }
  // Fills the rest of the disk with the file `name`; false when it cannot be created.
  bool Fill(const std::string& name) const;

 private:
  CTempDir m_dir;
  bool m_mounted = false;
};

}  // namespace marvik::test
