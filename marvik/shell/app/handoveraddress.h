#pragma once

#include <QStringList>
#include <string>

// Where the program that holds a data folder listens for later starts on it, best first: a
// socket in the user's runtime folder ($XDG_RUNTIME_DIR, used only when it is the user's own
// and closed to others), then the bare name, which QLocalServer and QLocalSocket place in the
// temporary folder. The name is "marvik-" and 32 hex digits of the SHA-256 of the folder's
// canonical path, so that every start on the folder finds the same socket however it names the
// folder, and the path stays within the 107 bytes a local socket's address holds.
QStringList HandOverSocketNames(const std::string& folder);
