#include "marvik/index/netsession.h"

#include "marvik/index/netdownloader.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr long kMaxRedirects = 10;
// By its soname, so that the dynamic linker finds whichever libcurl 4 the system has.
constexpr const char* kLibcurl = "libcurl.so.4";

// The libcurl functions the session calls, found in the library loaded on first use. The
// program then starts without mapping and relocating libcurl and the twenty-odd libraries it
// needs; the first download or URL parse, normally on a worker thread, pays for that instead.
struct CurlFunctions {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_free) free = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&curl_multi_init) multiInit = nullptr;
  decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&curl_multi_perform) multiPerform = nullptr;
  decltype(&curl_multi_poll) multiPoll = nullptr;
  decltype(&curl_multi_wakeup) multiWakeup = nullptr;
  decltype(&curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&curl_multi_cleanup) multiCleanup = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_get) urlGet = nullptr;
  decltype(&curl_url_set) urlSet = nullptr;
  decltype(&curl_url_cleanup) urlCleanup = nullptr;

  // Finds every function in `library`; false when one is missing.
  bool Resolve(void* library) {
    return Find(library, "curl_global_init", globalInit) && Find(library, "curl_free", free) &&
           Find(library, "curl_easy_init", easyInit) && Find(library, "curl_easy_setopt", easySetopt) &&
           Find(library, "curl_easy_cleanup", easyCleanup) && Find(library, "curl_easy_getinfo", easyGetinfo) &&
           Find(library, "curl_slist_append", slistAppend) && Find(library, "curl_slist_free_all", slistFreeAll) &&
           Find(library, "curl_multi_init", multiInit) && Find(library, "curl_multi_add_handle", multiAddHandle) &&
           Find(library, "curl_multi_remove_handle", multiRemoveHandle) &&
           Find(library, "curl_multi_perform", multiPerform) && Find(library, "curl_multi_poll", multiPoll) &&
           Find(library, "curl_multi_wakeup", multiWakeup) && Find(library, "curl_multi_info_read", multiInfoRead) &&
           Find(library, "curl_multi_cleanup", multiCleanup) && Find(library, "curl_url", url) &&
           Find(library, "curl_url_get", urlGet) && Find(library, "curl_url_set", urlSet) &&
           Find(library, "curl_url_cleanup", urlCleanup);
  }

  template <typename Function>
  static bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
  }

  // The options go through the variadic setopt by pointer, which checks no types: one wrapper
  // for each kind of value, so that each option gets exactly the type libcurl reads.
  void SetLong(CURL* request, CURLoption option, long value) const { easySetopt(request, option, value); }
  void SetOffset(CURL* request, CURLoption option, curl_off_t value) const { easySetopt(request, option, value); }
  void SetText(CURL* request, CURLoption option, const char* value) const { easySetopt(request, option, value); }
  void SetPointer(CURL* request, CURLoption option, void* value) const { easySetopt(request, option, value); }
  void SetReceiver(CURL* request, CURLoption option, curl_write_callback value) const {
    easySetopt(request, option, value);
  }
};

// libcurl, loaded and set up once by whichever thread comes first; null when it cannot be
// loaded, and then every session fails to open and every URL fails to parse.
const CurlFunctions* Curl() {
  static const CurlFunctions* const loaded = []() -> const CurlFunctions* {
    static CurlFunctions found;
    void* library = ::dlopen(kLibcurl, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr || !found.Resolve(library) || found.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      std::fprintf(stderr, "marvik: cannot use %s: %s\n", kLibcurl,
                   library == nullptr ? ::dlerror() : "a function is missing or it cannot set itself up");
      return nullptr;
    }
    return &found;
  }();
  return loaded;
}

bool IsTokenChar(unsigned char c) {
  return std::isalnum(c) || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

// Splits header text ("Name: value" lines, each ended by CR LF) into libcurl's list. False, with
// nothing kept, when a line is not a header: a value must not carry a control character, which
// could end the line early and smuggle in a header of its own.
bool ParseHeaders(const CurlFunctions& curl, const char* text, curl_slist*& list) {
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
    curl_slist* longer = ok ? curl.slistAppend(list, std::string(line).c_str()) : nullptr;
    if (longer == nullptr) {
      curl.slistFreeAll(list);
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
  const CurlFunctions* curl = Curl();
  if (curl == nullptr) return nullptr;
  m_strAgent = agent;
  m_hInternet = curl->multiInit();
  return m_hInternet;
}

void* CNetSession::OpenUrl(const std::string& url, const char* headers) {
  // A session is open only with libcurl loaded.
  if (m_hInternet == nullptr) return nullptr;
  const CurlFunctions& curl = *Curl();
  // The URL as the local copies are named after it: a URL that cannot be named is not fetched,
  // and one without a scheme is fetched as http, never as a scheme libcurl would guess.
  const std::string absolute = AbsoluteUrl(url);
  if (absolute.empty()) return nullptr;
  curl_slist* headerList = nullptr;
  if (headers != nullptr && !ParseHeaders(curl, headers, headerList)) return nullptr;
  CURL* request = curl.easyInit();
  if (request == nullptr) {
    curl.slistFreeAll(headerList);
    return nullptr;
  }
  if (headerList != nullptr) curl.SetPointer(request, CURLOPT_HTTPHEADER, headerList);
  curl.SetText(request, CURLOPT_URL, absolute.c_str());
  curl.SetText(request, CURLOPT_USERAGENT, m_strAgent.c_str());
  curl.SetLong(request, CURLOPT_FOLLOWLOCATION, 1L);
  curl.SetLong(request, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl.SetText(request, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.SetText(request, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl.SetLong(request, CURLOPT_NOSIGNAL, 1L);
  if (curl.multiAddHandle(static_cast<CURLM*>(m_hInternet), request) != CURLM_OK) {
    curl.easyCleanup(request);
    curl.slistFreeAll(headerList);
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
  // Nothing is open unless libcurl was loaded, and a session never used must not load it.
  if (m_hRequest == nullptr && m_pHeaders == nullptr && m_hInternet == nullptr) return;
  const CurlFunctions& curl = *Curl();
  if (m_hRequest != nullptr) {
    if (m_hInternet != nullptr) curl.multiRemoveHandle(static_cast<CURLM*>(m_hInternet), m_hRequest);
    curl.easyCleanup(static_cast<CURL*>(m_hRequest));
    m_hRequest = nullptr;
  }
  // libcurl reads the list until the request is cleaned up, so it goes after it.
  curl.slistFreeAll(static_cast<curl_slist*>(m_pHeaders));
  m_pHeaders = nullptr;
  if (m_hInternet != nullptr) {
    curl.multiCleanup(static_cast<CURLM*>(m_hInternet));
    m_hInternet = nullptr;
  }
}

void CNetSession::PrepareTransfer(const TransferSettings& settings) {
  const CurlFunctions& curl = *Curl();
  auto* request = static_cast<CURL*>(m_hRequest);
  curl.SetReceiver(request, CURLOPT_WRITEFUNCTION, settings.body);
  curl.SetPointer(request, CURLOPT_WRITEDATA, settings.user);
  curl.SetReceiver(request, CURLOPT_HEADERFUNCTION, settings.header);
  curl.SetPointer(request, CURLOPT_HEADERDATA, settings.user);
  curl.SetOffset(request, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBodyBytes));
  if (settings.lowSpeedBytes > 0 && settings.lowSpeedSeconds > 0) {
    curl.SetLong(request, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedBytes);
    curl.SetLong(request, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedSeconds);
  }
  if (settings.maxMilliseconds > 0) curl.SetLong(request, CURLOPT_TIMEOUT_MS, settings.maxMilliseconds);
}

bool CNetSession::Perform(bool& running) {
  int handles = 0;
  const bool ok = Curl()->multiPerform(static_cast<CURLM*>(m_hInternet), &handles) == CURLM_OK;
  running = handles > 0;
  return ok;
}

void CNetSession::Wait(int milliseconds) {
  Curl()->multiPoll(static_cast<CURLM*>(m_hInternet), nullptr, 0, milliseconds, nullptr);
}

void CNetSession::Wakeup() {
  if (m_hInternet != nullptr) Curl()->multiWakeup(static_cast<CURLM*>(m_hInternet));
}

bool CNetSession::Finished(bool& completed, int& status) {
  const CurlFunctions& curl = *Curl();
  int left = 0;
  while (CURLMsg* message = curl.multiInfoRead(static_cast<CURLM*>(m_hInternet), &left)) {
    if (message->msg != CURLMSG_DONE || message->easy_handle != m_hRequest) continue;
    long code = 0;
    status = curl.easyGetinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK ? static_cast<int>(code) : 0;
    completed = message->data.result == CURLE_OK;
    return true;
  }
  return false;
}

bool CNetSession::ParseUrl(const std::string& url, UrlPieces& pieces) {
  const CurlFunctions* curl = Curl();
  if (curl == nullptr) return false;
  CURLU* handle = curl->url();
  if (handle == nullptr) return false;
  const auto get = [&](CURLUPart which) -> std::optional<std::string> {
    char* part = nullptr;
    std::optional<std::string> text;
    if (curl->urlGet(handle, which, &part, 0) == CURLUE_OK && part != nullptr) text = part;
    curl->free(part);
    return text;
  };
  bool parsed = curl->urlSet(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  std::optional<std::string> whole, path;
  if (parsed) {
    whole = get(CURLUPART_URL);
    path = get(CURLUPART_PATH);
    parsed = whole && path;
  }
  if (parsed) pieces = {std::move(*whole), std::move(*path), get(CURLUPART_QUERY), get(CURLUPART_FRAGMENT)};
  curl->urlCleanup(handle);
  return parsed;
}
