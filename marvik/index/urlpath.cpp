#include "marvik/index/urlpath.h"

#include "marvik/index/netsession.h"
#include "marvik/platform/atomicfile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace {

// The longest file name that can be written crash-safely: NAME_MAX (255 on Linux file
// systems) less what the atomic writer adds for its temporary file.
constexpr size_t kMaxFileName = 255 - marvik::kTempNameSuffix.size();

// 64-bit FNV-1a: stable across runs, builds and platforms, so a cut name stays the same.
uint64_t NameHash(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// True when `url` starts with a scheme name and "://".
bool HasScheme(const std::string& url) {
  const size_t colon = url.find("://");
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// The parts of a URL that the download and the local copy's name depend on.
struct UrlParts {
  std::string url;  // the whole URL as libcurl's parser gives it back
  std::string path;
  std::string tail;  // "?query", "#fragment", both, or "" when the URL has neither
};

// The one parse behind both the download and the local copy's name, so that the two never
// disagree about a URL: a URL without a scheme ("host/dir/") is taken as http, as a browser's
// address bar takes it (libcurl alone would guess, and "ftp.host/" would become ftp). False
// when the URL cannot be parsed.
bool SplitUrl(const std::string& url, UrlParts& parts) {
  CNetSession::UrlPieces pieces;
  if (!CNetSession::ParseUrl(HasScheme(url) ? url : "http://" + url, pieces)) return false;
  parts.url = std::move(pieces.url);
  parts.path = std::move(pieces.path);
  if (pieces.query) parts.tail = "?" + *pieces.query;
  if (pieces.fragment) parts.tail += "#" + *pieces.fragment;
  return true;
}

// `tail` with every byte but letters, digits and "-._~=&" written as "%XX" ("%" itself too), so
// that different tails give different names and none holds a character a file system refuses.
std::string EncodeTail(std::string_view tail) {
  std::string encoded;
  for (const unsigned char c : tail) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '=' || c == '&') {
      encoded.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  return encoded;
}

}  // namespace

std::string GetUrlPath(const std::string& url) {
  UrlParts parts;
  return SplitUrl(url, parts) ? parts.path : std::string();
}

std::string AbsoluteUrl(const std::string& url) {
  UrlParts parts;
  return SplitUrl(url, parts) ? parts.url : std::string();
}

std::string UrlPathFileName(const std::string& url, std::string_view suffix) {
  // The URL parser has removed "." and ".." segments and refused control characters; with
  // every "/" gone the name cannot leave its folder, and the suffix keeps it from being
  // empty, "." or "..".
  UrlParts parts;
  SplitUrl(url, parts);
  std::string name = parts.path;
  std::replace(name.begin(), name.end(), '/', '_');
  // Pages told apart only by their query or fragment (archive months of an index URL such as
  // "index.cgi?page=") need names of their own. A path never holds a raw "#", so the name of a
  // URL without either stays what it always was and cannot meet one with a tail.
  if (!parts.tail.empty()) name += "#" + EncodeTail(parts.tail);
  name += suffix;
  if (name.size() <= kMaxFileName) return name;
  // Only names that could not be written at all are changed.
  char hash[18];
  std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(NameHash(name)));
  name.resize(kMaxFileName - suffix.size() - (sizeof hash - 1));
  return name + hash + std::string(suffix);
}
