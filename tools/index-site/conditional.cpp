/*
 * Decides whether a client's cached copy is still current. Tags and dates are made here for
 * responses, and IsNotModified compares them with what a request sends back.
 */
#include "tools/index-site/conditional.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace marvik::site {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Drops the weak mark, so W/"x" and "x" compare equal.
std::string_view Opaque(std::string_view tag) { return tag.starts_with("W/") ? tag.substr(2) : tag; }

}  // namespace

std::optional<ValidatorMode> ParseValidatorMode(std::string_view text) {
  if (text == "on") return ValidatorMode::kOn;
  if (text == "ignore") return ValidatorMode::kIgnore;
  if (text == "off") return ValidatorMode::kOff;
  return std::nullopt;
}

std::string EntityTag(std::string_view body) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : body) hash = (hash ^ c) * 1099511628211ull;
  // Two quotes, 16 hex digits and the terminator take 19 bytes.
  char tag[20];
  std::snprintf(tag, sizeof tag, "\"%016llx\"", static_cast<unsigned long long>(hash));
  return tag;
}

std::string HttpDate(std::time_t time) {
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
  // strptime needs a terminated string, which a view does not promise.
  const std::string copy(text);
  std::tm parts{};
  const char* end = strptime(copy.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
  if (end == nullptr || *end != '\0') return std::nullopt;
  // Reads the fields as UTC; mktime would apply the local zone.
  return timegm(&parts);
}

bool IsNotModified(const std::optional<std::string>& ifNoneMatch, const std::optional<std::string>& ifModifiedSince,
                   const std::string& etag, std::time_t lastModified) {
  // A tag header settles the answer alone: without a match the date is not consulted.
  if (ifNoneMatch) {
    std::string_view rest = *ifNoneMatch;
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      // Without a comma, substr takes all that is left.
      const std::string_view tag = Trim(rest.substr(0, comma));
      if (tag == "*" || Opaque(tag) == Opaque(etag)) return true;
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
  }
  if (!ifModifiedSince) return false;
  const std::optional<std::time_t> since = ParseHttpDate(*ifModifiedSince);
  // An unreadable date counts as modified; equal seconds count as unchanged.
  return since && lastModified <= *since;
}

}  // namespace marvik::site
