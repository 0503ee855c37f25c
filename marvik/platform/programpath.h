#pragma once

#include <string>

namespace marvik {

// Full, resolved path of the running executable (symbolic links followed); empty if unknown.
std::string ProgramPath();

// The folder that holds the running executable, with its trailing "/".
std::string ProgramDirectory();

}  // namespace marvik
