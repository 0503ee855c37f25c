#pragma once

#include <string>

namespace marvik::test {

// A fresh folder under /tmp, removed with everything in it when the object goes away.
// Path() ends in "/".
class CTempDir final {
 public:
  CTempDir();
  ~CTempDir();
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + name; }

 private:
  std::string m_path;
};

// Sets MARVIK_DATA_DIR to a fresh temporary folder for its lifetime, so that data.ini and the
// local copies of a test never touch the build tree.
class CScopedDataDir final {
 public:
  CScopedDataDir();
  ~CScopedDataDir();
  const std::string& Path() const { return m_dir.Path(); }
  std::string File(const std::string& name) const { return m_dir.File(name); }

 private:
  CTempDir m_dir;
  std::string m_previous;
  bool m_hadPrevious = false;
};

// Reads or writes a whole file as raw bytes (test helpers; failures give "" / false).
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace marvik::test
