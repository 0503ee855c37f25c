#include "marvik/platform/programpath.h"

#include <climits>
#include <cstdlib>

namespace marvik {

std::string ProgramPath() {
  char resolved[PATH_MAX];
  if (::realpath("/proc/self/exe", resolved) == nullptr) return {};
  return resolved;
}

std::string ProgramDirectory() {
  const std::string path = ProgramPath();
  const auto slash = path.find_last_of('/');
  // Unknown (the program's file was removed while it runs): empty, never the current folder,
  // which could hold anyone's files.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace marvik
