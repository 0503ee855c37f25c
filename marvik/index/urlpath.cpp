#include "marvik/index/netdownloader.h"

#include <curl/curl.h>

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
