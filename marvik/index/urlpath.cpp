#include "marvik/index/netdownloader.h"
#include "marvik/platform/atomicfile.h"

#include <curl/curl.h>

#include <algorithm>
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

}  // namespace

std::string GetUrlPath(const std::string& url) {
  CURLU* handle = curl_url();
  if (handle == nullptr) return {};
  std::string path;
  char* part = nullptr;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(handle, CURLUPART_PATH, &part, 0) == CURLUE_OK && part != nullptr) {
    path = part;
  }
  curl_free(part);
  curl_url_cleanup(handle);
  return path;
}

std::string UrlPathFileName(const std::string& url, std::string_view suffix) {
  // The URL parser has removed "." and ".." segments and refused control characters; with
  // every "/" gone the name cannot leave its folder, and the suffix keeps it from being
  // empty, "." or "..".
  std::string name = GetUrlPath(url);
  std::replace(name.begin(), name.end(), '/', '_');
  name += suffix;
  if (name.size() <= kMaxFileName) return name;
  // Only names that could not be written at all are changed.
  char hash[18];
  std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(NameHash(name)));
  name.resize(kMaxFileName - suffix.size() - (sizeof hash - 1));
  return name + hash + std::string(suffix);
}
