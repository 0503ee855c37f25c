/*
 * Gives tests throwaway folders, an environment variable that points into one, and whole-file byte
 * access. CTempDir owns its folder from constructor to destructor. CScopedDataDir changes
 * MARVIK_DATA_DIR for the whole process, so such objects have to be destroyed in reverse order to
 * restore the right value.
 */
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace marvik::test {

CTempDir::CTempDir() {
  std::string pattern = "/tmp/marvik-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern then holds the real name. On failure
  // m_path stays empty, which tells the destructor to remove nothing.
  if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern + "/";
}

CTempDir::~CTempDir() {
  if (m_path.empty()) return;
  std::error_code ignored;
  // Restore write permission first: tests make files and folders read-only.
  for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ignored);
  std::filesystem::remove_all(m_path, ignored);
}

CScopedDataDir::CScopedDataDir() {
  if (const char* previous = std::getenv("MARVIK_DATA_DIR")) {
    m_previous = previous;
    // Tells a variable that was set to an empty string from one that was not set.
    m_hadPrevious = true;
  }
  ::setenv("MARVIK_DATA_DIR", m_dir.Path().c_str(), 1);
}

CScopedDataDir::~CScopedDataDir() {
  if (m_hadPrevious) {
    ::setenv("MARVIK_DATA_DIR", m_previous.c_str(), 1);
  } else {
    ::unsetenv("MARVIK_DATA_DIR");
  }
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace marvik::test
