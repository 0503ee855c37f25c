#pragma once

#include <string>

// What ZelAnalysis returned for one line.
struct Classified {
  int kind = -1;
  std::string text;
};

// Runs ZelAnalysis on `line` with a 1024-byte buffer that is followed by guard bytes and
// filled with garbage, and fails the current test when the call writes past the 1024 bytes or
// leaves no NUL in them.
Classified Classify(const std::string& line);
