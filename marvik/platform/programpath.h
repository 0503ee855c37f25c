#pragma once

#include <string>

namespace marvik {

// Full, resolved path of the running executable (symbolic links followed); empty if unknown.
std::string ProgramPath();

// The folder that holds the running executable, with its trailing "/"; empty if unknown.
std::string ProgramDirectory();

}  // namespace marvik
