#pragma once

#include <string>
#include <string_view>

// The line classifier written out step by step, each step on its own copy of the text, with no
// shortcut: the oracle that the classifier fuzzer compares ZelAnalysis with. Slow on purpose.
struct PlainResult {
  int kind = 0;
  std::string text;  // cut to at most 1023 bytes on a character boundary
};

PlainResult PlainClassify(std::string_view line);
