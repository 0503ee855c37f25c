#pragma once

#include <string>

namespace marvik {

// The folder for data.ini, the local copies of index pages and info.dat, with its trailing "/".
// MARVIK_DATA_DIR wins when set; otherwise the program's own folder when it is writable (a
// portable install, the build tree); otherwise $XDG_DATA_HOME/marvik (~/.local/share/marvik).
// The folder is created when missing. Decided on every call, so tests may change the variable.
std::string DataDirectory();

}  // namespace marvik
