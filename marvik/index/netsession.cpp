#include "marvik/index/netsession.h"

#include "marvik/index/netdownloader.h"

#include <curl/curl.h>

namespace {

constexpr long kMaxRedirects = 10;

// libcurl's global set-up, done once before the first handle.
void EnsureCurlInitialised() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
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
  if (m_hInternet == nullptr || headers != nullptr) return nullptr;
  // The URL as the local copies are named after it: a URL that cannot be named is not fetched,
  // and one without a scheme is fetched as http, never as a scheme libcurl would guess.
  const std::string absolute = AbsoluteUrl(url);
  if (absolute.empty()) return nullptr;
  CURL* request = curl_easy_init();
  if (request == nullptr) return nullptr;
  curl_easy_setopt(request, CURLOPT_URL, absolute.c_str());
  curl_easy_setopt(request, CURLOPT_USERAGENT, m_strAgent.c_str());
  curl_easy_setopt(request, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(request, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(request, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(request, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(request, CURLOPT_NOSIGNAL, 1L);
  if (curl_multi_add_handle(static_cast<CURLM*>(m_hInternet), request) != CURLM_OK) {
    curl_easy_cleanup(request);
    return nullptr;
  }
  m_hRequest = request;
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
  if (m_hInternet != nullptr) {
    curl_multi_cleanup(static_cast<CURLM*>(m_hInternet));
    m_hInternet = nullptr;
  }
}
