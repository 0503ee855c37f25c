#include "marvik/platform/datadirectory.h"

#include "marvik/platform/programpath.h"

#include <cstdlib>
#include <filesystem>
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

std::string DataDirectory() {
  std::string dir = Env("MARVIK_DATA_DIR");
  if (!dir.empty()) {
    dir = WithSlash(dir);
  } else {
    dir = ProgramDirectory();
    if (::access(dir.c_str(), W_OK) != 0) dir = UserDataDirectory();
  }
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

}  // namespace marvik
