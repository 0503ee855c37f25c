#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marvik::site {

// What the server does instead of answering a path normally (see index-site --help).
struct FaultMode {
  enum class Kind { None, Drop, Reset, Endless, Status, Redirect, Drip, Stall, Empty, Big, Nul, Trickle, TrickleHeaders };

  Kind kind = Kind::None;
  long long number = 0;  // the status code, the milliseconds or the byte count
  std::string target;    // where a redirect points

  // Parses "drop", "reset", "endless", "status:N", "redirect:TARGET", "drip:MS", "stall:MS", "empty",
  // "big:BYTES", "nul" (the normal page with a NUL byte after its first line), "trickle:MS" or
  // "trickle-headers:MS"; "" gives Kind::None (no fault). Nothing for a text that is none of these.
  static std::optional<FaultMode> Parse(std::string_view text);
};

}  // namespace marvik::site
