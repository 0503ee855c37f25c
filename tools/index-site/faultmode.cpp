/*
 * Turns the short text of a fault into a checked FaultMode, or into nothing when the text fits no
 * form. Bare words are matched first; anything else is split at its first colon into a name and an
 * argument, which is kept as text for a redirect and parsed as a count otherwise.
 */
#include "tools/index-site/faultmode.h"

#include <charconv>

namespace marvik::site {
namespace {

// The end check rejects trailing text, so "12ms" fails; from_chars itself refuses "", "+5" and a
// number too large for the type.
std::optional<long long> ParseCount(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<FaultMode> FaultMode::Parse(std::string_view text) {
  FaultMode mode;
  if (text.empty()) return mode;
  if (text == "drop" || text == "reset" || text == "endless" || text == "empty" || text == "nul") {
    mode.kind = text == "drop"      ? Kind::Drop
                : text == "reset"   ? Kind::Reset
                : text == "endless" ? Kind::Endless
                : text == "empty"   ? Kind::Empty
                                    : Kind::Nul;
    return mode;
  }
  // Only the first colon splits, so "redirect:/a:b" keeps "/a:b" whole as its target.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view name = text.substr(0, colon);
  const std::string_view argument = text.substr(colon + 1);
  if (name == "redirect") {
    // The target goes into a header line: no line breaks.
    if (argument.empty() || argument.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    mode.kind = Kind::Redirect;
    mode.target = std::string(argument);
    return mode;
  }
  const std::optional<long long> number = ParseCount(argument);
  if (!number) return std::nullopt;
  mode.number = *number;
  // A number outside a mode's range falls through to the last else: "status:199" and "trickle:0"
  // give nothing, while "drip:0" is accepted.
  if (name == "status" && *number >= 200 && *number <= 599) {
    mode.kind = Kind::Status;
  } else if (name == "drip") {
    mode.kind = Kind::Drip;
  } else if (name == "stall") {
    mode.kind = Kind::Stall;
  } else if (name == "trickle" && *number > 0) {
    mode.kind = Kind::Trickle;
  } else if (name == "trickle-headers" && *number > 0) {
    mode.kind = Kind::TrickleHeaders;
  } else if (name == "big") {
    mode.kind = Kind::Big;
  } else {
    return std::nullopt;
  }
  return mode;
}

}  // namespace marvik::site
