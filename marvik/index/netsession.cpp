#include "marvik/index/netsession.h"

#include "marvik/index/netdownloader.h"

#include <curl/curl.h>

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

constexpr long kMaxRedirects = 10;

// libcurl's global set-up, done once before the first handle.
void EnsureCurlInitialised() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

bool IsTokenChar(unsigned char c) {
  return std::isalnum(c) || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

// Splits header text ("Name: value" lines, each ended by CR LF) into libcurl's list. False, with
// nothing kept, when a line is not a header: a value must not carry a control character, which
// could end the line early and smuggle in a header of its own.
bool ParseHeaders(const char* text, curl_slist*& list) {
  list = nullptr;
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    const size_t colon = line.find(':');
    bool ok = colon != std::string_view::npos && colon > 0;
    for (size_t i = 0; ok && i < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      ok = i < colon ? IsTokenChar(c) : i == colon || !((c < 0x20 && c != '\t') || c == 0x7F);
    }
    curl_slist* longer = ok ? curl_slist_append(list, std::string(line).c_str()) : nullptr;
    if (longer == nullptr) {
      curl_slist_free_all(list);
      list = nullptr;
      return false;
    }
    list = longer;
  }
  return true;
}

}  // namespace

CNetSession::~CNetSession() { CNetSession::Close(); }

void* CNetSession::Open(const std::string& agent) {
  EnsureCurlInitialised();
  m_strAgent = agent;
  m_hInternet = curl_multi_init();
  return m_hInternet;
}

void* CNetSession::OpenUrl(const std::string& url, const char* headers) {
  if (m_hInternet == nullptr) return nullptr;
  // The URL as the local copies are named after it: a URL that cannot be named is not fetched,
  // and one without a scheme is fetched as http, never as a scheme libcurl would guess.
  const std::string absolute = AbsoluteUrl(url);
  if (absolute.empty()) return nullptr;
  curl_slist* headerList = nullptr;
  if (headers != nullptr && !ParseHeaders(headers, headerList)) return nullptr;
  CURL* request = curl_easy_init();
  if (request == nullptr) {
    curl_slist_free_all(headerList);
    return nullptr;
  }
  if (headerList != nullptr) curl_easy_setopt(request, CURLOPT_HTTPHEADER, headerList);
  curl_easy_setopt(request, CURLOPT_URL, absolute.c_str());
  curl_easy_setopt(request, CURLOPT_USERAGENT, m_strAgent.c_str());
  curl_easy_setopt(request, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(request, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(request, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(request, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(request, CURLOPT_NOSIGNAL, 1L);
  if (curl_multi_add_handle(static_cast<CURLM*>(m_hInternet), request) != CURLM_OK) {
    curl_easy_cleanup(request);
    curl_slist_free_all(headerList);
    return nullptr;
  }
  m_hRequest = request;
  m_pHeaders = headerList;
  return m_hRequest;
}

int CNetSession::SetOption(int option, long value) {
  if (m_hRequest == nullptr) return 0;
  if (option == kOptionReceiveTimeout) {
    m_nReceiveTimeoutMs = value;
    return 1;
  }
  return 0;
}

void* CNetSession::GetRequestHandle() { return m_hRequest; }

void CNetSession::Close() {
  if (m_hRequest != nullptr) {
    if (m_hInternet != nullptr) curl_multi_remove_handle(static_cast<CURLM*>(m_hInternet), m_hRequest);
    curl_easy_cleanup(static_cast<CURL*>(m_hRequest));
    m_hRequest = nullptr;
  }
  // libcurl reads the list until the request is cleaned up, so it goes after it.
  curl_slist_free_all(static_cast<curl_slist*>(m_pHeaders));
  m_pHeaders = nullptr;
  if (m_hInternet != nullptr) {
    curl_multi_cleanup(static_cast<CURLM*>(m_hInternet));
    m_hInternet = nullptr;
  }
}
