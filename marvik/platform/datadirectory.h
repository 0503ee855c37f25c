#pragma once

#include <string>

namespace marvik {

// The folder for data.ini, the local copies of index pages and info.dat, with its trailing "/".
// MARVIK_DATA_DIR wins when set; otherwise the program's own folder when it may hold the data
// (see CanHoldDataFiles: a portable install, the build tree); otherwise $XDG_DATA_HOME/marvik
// (~/.local/share/marvik). The folder is created when missing. Decided on every call, so tests
// may change the variable.
std::string DataDirectory();

// True when `folder` may hold the data files: it is a writable folder with a write permission
// bit (IsMarkedReadOnly's rule, which holds for the super-user too), it belongs to the effective
// user, and it holds no file named kInstalledMarker. An installed program's folder fails the
// last test even for the super-user, who may write anywhere.
bool CanHoldDataFiles(const std::string& folder);

// The file that an install puts beside the program so that its folder is never written to.
constexpr const char* kInstalledMarker = "installed";

}  // namespace marvik
