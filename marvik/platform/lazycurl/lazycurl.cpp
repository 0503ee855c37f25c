// Stand-ins for the libcurl functions that the download client calls, linked into the GUI
// program in place of libcurl itself. The first call loads libcurl by the absolute path it had
// at build time and every call goes on to the real function. The window then starts without
// mapping and relocating libcurl and the twenty libraries it needs (about 10 ms of every start);
// the first download, which runs on a worker thread, pays for that instead.
//
// A function the program starts to call that has no stand-in here is simply taken from libcurl
// at link time again, which keeps it correct and only brings the cost back.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

// The type-checking macros would turn curl_easy_setopt into something that cannot be defined.
#define CURL_DISABLE_TYPECHECK
// Hidden: the program's own calls bind here, and nothing outside it can find these.
#pragma GCC visibility push(hidden)
#include <curl/curl.h>
#pragma GCC visibility pop

namespace {

// libcurl's functions, all found or none.
struct CurlApi {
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
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

bool FindAll(void* library, CurlApi& api) {
  return Find(library, "curl_global_init", api.globalInit) && Find(library, "curl_free", api.free) &&
         Find(library, "curl_easy_init", api.easyInit) && Find(library, "curl_easy_setopt", api.easySetopt) &&
         Find(library, "curl_easy_cleanup", api.easyCleanup) && Find(library, "curl_easy_getinfo", api.easyGetinfo) &&
         Find(library, "curl_slist_append", api.slistAppend) &&
         Find(library, "curl_slist_free_all", api.slistFreeAll) && Find(library, "curl_multi_init", api.multiInit) &&
         Find(library, "curl_multi_add_handle", api.multiAddHandle) &&
         Find(library, "curl_multi_remove_handle", api.multiRemoveHandle) &&
         Find(library, "curl_multi_perform", api.multiPerform) && Find(library, "curl_multi_poll", api.multiPoll) &&
         Find(library, "curl_multi_wakeup", api.multiWakeup) &&
         Find(library, "curl_multi_info_read", api.multiInfoRead) &&
         Find(library, "curl_multi_cleanup", api.multiCleanup) && Find(library, "curl_url", api.url) &&
         Find(library, "curl_url_get", api.urlGet) && Find(library, "curl_url_set", api.urlSet) &&
         Find(library, "curl_url_cleanup", api.urlCleanup);
}

// Loads libcurl once, from whichever thread comes first; null when it cannot be loaded, and
// then every download fails the way a failed curl_easy_init makes it fail.
const CurlApi* Curl() {
  static const CurlApi* const api = []() -> const CurlApi* {
    static CurlApi found;
    void* library = ::dlopen(MARVIK_LIBCURL_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr || !FindAll(library, found)) {
      std::fprintf(stderr, "marvik: cannot use %s: %s\n", MARVIK_LIBCURL_PATH,
                   library == nullptr ? ::dlerror() : "a function is missing");
      return nullptr;
    }
    return &found;
  }();
  return api;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  const CurlApi* api = Curl();
  return api != nullptr ? api->globalInit(flags) : CURLE_FAILED_INIT;
}

void curl_free(void* p) {
  // Anything to free came from libcurl, so it is loaded by then.
  if (p != nullptr) Curl()->free(p);
}

CURL* curl_easy_init() {
  const CurlApi* api = Curl();
  return api != nullptr ? api->easyInit() : nullptr;
}

// Every option's value is one argument of integer class (long, curl_off_t, a data or a function
// pointer), all 64 bits wide here, so it passes on unchanged as a pointer-sized value.
static_assert(sizeof(long) == sizeof(void*) && sizeof(curl_off_t) == sizeof(void*));

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  std::va_list arguments;
  va_start(arguments, option);
  void* value = va_arg(arguments, void*);
  va_end(arguments);
  const CurlApi* api = Curl();
  return api != nullptr ? api->easySetopt(handle, option, value) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL* handle) {
  if (handle != nullptr) Curl()->easyCleanup(handle);
}

// Every piece of information is asked for with one pointer to where it goes.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  std::va_list arguments;
  va_start(arguments, info);
  void* where = va_arg(arguments, void*);
  va_end(arguments);
  const CurlApi* api = Curl();
  return api != nullptr ? api->easyGetinfo(handle, info, where) : CURLE_FAILED_INIT;
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  const CurlApi* api = Curl();
  return api != nullptr ? api->slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  // A list to free came from libcurl, so it is loaded by then.
  if (list != nullptr) Curl()->slistFreeAll(list);
}

CURLM* curl_multi_init() {
  const CurlApi* api = Curl();
  return api != nullptr ? api->multiInit() : nullptr;
}

// Without libcurl no handle exists: a call with one can only carry a bad handle.

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
  const CurlApi* api = Curl();
  return api != nullptr ? api->multiAddHandle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
  const CurlApi* api = Curl();
  return api != nullptr ? api->multiRemoveHandle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  const CurlApi* api = Curl();
  return api != nullptr ? api->multiPerform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready) {
  const CurlApi* api = Curl();
  return api != nullptr ? api->multiPoll(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
  const CurlApi* api = Curl();
  return api != nullptr ? api->multiWakeup(multi) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  const CurlApi* api = Curl();
  return api != nullptr ? api->multiInfoRead(multi, left) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  const CurlApi* api = Curl();
  return api != nullptr ? api->multiCleanup(multi) : CURLM_BAD_HANDLE;
}

CURLU* curl_url() {
  const CurlApi* api = Curl();
  return api != nullptr ? api->url() : nullptr;
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** text, unsigned int flags) {
  const CurlApi* api = Curl();
  return api != nullptr ? api->urlGet(url, part, text, flags) : CURLUE_BAD_HANDLE;
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags) {
  const CurlApi* api = Curl();
  return api != nullptr ? api->urlSet(url, part, text, flags) : CURLUE_BAD_HANDLE;
}

void curl_url_cleanup(CURLU* url) {
  if (url != nullptr) Curl()->urlCleanup(url);
}

}  // extern "C"
