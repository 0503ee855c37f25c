#include "marvik/platform/datadirectory.h"

#include "marvik/platform/atomicfile.h"
#include "marvik/platform/programpath.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// The home folder of `uid` in the password database, or "".
std::string PasswordHome(uid_t uid) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd entry {};
  passwd* found = nullptr;
  // A buffer too small for the entry is enlarged; any other failure means no entry.
  while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  return found != nullptr && found->pw_dir != nullptr ? found->pw_dir : "";
}

}  // namespace

std::string HomeDirectory() {
  const std::string home = Env("HOME");
  return !home.empty() ? home : PasswordHome(::geteuid());
}

std::string UserDataDirectory() {
  std::string base = Env("XDG_DATA_HOME");
  if (base.empty()) {
    const std::string home = HomeDirectory();
    if (home.empty()) return "";
    base = WithSlash(home) + ".local/share";
  }
  return WithSlash(base) + "marvik/";
}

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
  if (!dir.empty()) std::filesystem::create_directories(dir, ignored);
  return dir;
}

std::string DataDirectoryProblem() {
  const std::string dir = DataDirectory();
  if (dir.empty()) return "ホームフォルダが分からないため、データフォルダを決められません。";
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && st.st_uid != ::geteuid()) {
    return "データフォルダ " + dir + " は別のユーザーのものなので使えません。";
  }
  return "";
}

}  // namespace marvik
