#include "marvik/platform/datadirectory.h"

#include "marvik/platform/atomicfile.h"
#include "marvik/platform/programpath.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace marvik {
namespace {

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  return dir;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string UserDataDirectory() {
  std::string base = Env("XDG_DATA_HOME");
  if (base.empty()) {
    const std::string home = Env("HOME");
    base = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
  }
  return WithSlash(base) + "marvik/";
}

}  // namespace

bool CanHoldDataFiles(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (::access(folder.c_str(), W_OK) != 0 || IsMarkedReadOnly(folder)) return false;
  // A folder shared with its owner (a group-writable copy) stays the owner's.
  if (st.st_uid != ::geteuid()) return false;
  // An installed copy belongs to the package manager; the super-user passes every test above.
  return ::access((WithSlash(folder) + kInstalledMarker).c_str(), F_OK) != 0;
}

std::string DataDirectory() {
  std::string dir = Env("MARVIK_DATA_DIR");
  if (!dir.empty()) {
    dir = WithSlash(dir);
  } else {
    dir = ProgramDirectory();
    if (!CanHoldDataFiles(dir)) dir = UserDataDirectory();
  }
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

}  // namespace marvik
