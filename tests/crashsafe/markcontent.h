#pragma once

#include <cstdint>
#include <string>

namespace marvik::crashsafe {

// The marks the mark writer makes: batch b marks MarkUrl(b, 0..kMarksPerBatch-1) read, then
// unmarks MarkUrl(b - 1, 0).
constexpr int kMarksPerBatch = 5;

inline std::string MarkUrl(int64_t batch, int i) {
  return "http://127.0.0.1/orvantis/article/" + std::to_string(batch) + "-" + std::to_string(i) + ".html";
}

}  // namespace marvik::crashsafe
