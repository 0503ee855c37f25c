#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace marvik::site {

// How the site answers conditional requests, switched by --validators and
// /_control/validators.
enum class ValidatorMode {
  kOn,      // index pages carry ETag and Last-Modified, and an unchanged page is answered 304
  kIgnore,  // they carry both, but every request is answered in full
  kOff,     // neither is sent, and conditional request headers are ignored
};
std::optional<ValidatorMode> ParseValidatorMode(std::string_view text);

// A strong entity tag for `body` (quoted hex of a hash of the bytes): equal bodies, equal tags.
std::string EntityTag(std::string_view body);
// `time` as an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"), and back; none for any other form.
std::string HttpDate(std::time_t time);
std::optional<std::time_t> ParseHttpDate(std::string_view text);

// Whether a GET whose If-None-Match and If-Modified-Since headers are `ifNoneMatch` and
// `ifModifiedSince` (none: absent) is answered 304 for a page with `etag` and `lastModified`.
// If-None-Match decides when present (a list of tags, weak ones compared by their opaque part,
// or "*"); otherwise a page not modified after the If-Modified-Since date is unchanged.
bool IsNotModified(const std::optional<std::string>& ifNoneMatch, const std::optional<std::string>& ifModifiedSince,
                   const std::string& etag, std::time_t lastModified);

}  // namespace marvik::site
