#pragma once

#include <string>

namespace marvik {

// The folder for data.ini, the local copies of index pages and info.dat, with its trailing "/".
// MARVIK_DATA_DIR wins when set; otherwise the program's own folder when it may hold the data
// (see CanHoldDataFiles: a portable install, the build tree); otherwise UserDataDirectory().
// The folder is created when missing. Decided on every call, so tests may change the variable.
// Whether the folder may be used is DataDirectoryProblem's to say.
std::string DataDirectory();

// $XDG_DATA_HOME/marvik/, or marvik/ under HomeDirectory()'s .local/share; "" when neither
// names a folder. Never a folder of the shared temporary directory, which any local user could
// have made first.
std::string UserDataDirectory();

// $HOME when set, otherwise the effective user's home folder from the password database; ""
// when the user has none.
std::string HomeDirectory();

// Why the program must not use the folder DataDirectory() gives, as a message for the user
// (UTF-8), or "" when it may: there is no folder to name (no home), or the folder belongs to
// another user, who could then hand the program settings and pages of theirs and read the
// user's own. A folder that cannot be made is not refused here: nothing can be planted in it.
std::string DataDirectoryProblem();

// True when `folder` may hold the data files: it is a writable folder with a write permission
// bit (IsMarkedReadOnly's rule, which holds for the super-user too), it belongs to the effective
// user, and it holds no file named kInstalledMarker. An installed program's folder fails the
// last test even for the super-user, who may write anywhere.
bool CanHoldDataFiles(const std::string& folder);

// The file that an install puts beside the program so that its folder is never written to.
constexpr const char* kInstalledMarker = "installed";

}  // namespace marvik
