// CIndexStore::AnalyseFile on any file: the input is written to a temporary file and analysed
// twice into one store. Every article must be found by its title, the titles must be unique, and
// the articles must be what a plain replay gives: the file split into lines as a text-mode read
// splits it, each line classified by engine.so, one article per URL line, each title made unique
// with the fewest "0"s appended.
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/programpath.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

using AnalysisFn = int (*)(const char* line, char* out);

AnalysisFn g_pfnAnalysis = nullptr;
int g_nFile = -1;
std::string g_strPath;

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Expected {
  std::string date, source, title, url;
};

// The articles of `bytes` in file order, titles as found (not yet made unique).
std::vector<Expected> Replay(std::string_view bytes) {
  std::vector<Expected> articles;
  Expected current;
  char out[1024];
  while (!bytes.empty()) {
    const size_t lf = bytes.find('\n');
    std::string line(bytes.substr(0, lf));
    if (lf == std::string_view::npos) {
      bytes = {};
    } else {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      bytes.remove_prefix(lf + 1);
    }
    out[0] = '\0';
    switch (g_pfnAnalysis(line.c_str(), out)) {
      case 1: current.date = out; break;
      case 2: current.source = out; break;
      case 3: current.title = out; break;
      case 4:
        if (out[0] == '\0') break;
        current.url = out;
        articles.push_back(current);
        current.title.clear();
        break;
      default: break;
    }
  }
  return articles;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The store loads and unloads engine.so for each file. Holding one more reference keeps the
  // module mapped, so that the fuzzer's coverage counters inside it stay valid.
  const std::string engine = marvik::ProgramDirectory() + "engine.so";
  void* module = ::dlopen(engine.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module != nullptr) g_pfnAnalysis = reinterpret_cast<AnalysisFn>(::dlsym(module, "ZelAnalysis"));
  if (g_pfnAnalysis == nullptr) {
    std::fprintf(stderr, "indexstore_fuzzer: cannot use %s: %s\n", engine.c_str(), ::dlerror());
    std::exit(1);
  }
  // The input file is unlinked at once and reached through its descriptor, so that nothing is
  // left behind however the fuzzer ends.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/marvik-fuzz-XXXXXX";
  g_nFile = ::mkstemp(pattern.data());
  if (g_nFile < 0) {
    std::perror("indexstore_fuzzer: mkstemp");
    std::exit(1);
  }
  ::unlink(pattern.c_str());
  g_strPath = "/proc/self/fd/" + std::to_string(g_nFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(::ftruncate(g_nFile, 0) == 0);
  Check(::pwrite(g_nFile, data, size, 0) == static_cast<ssize_t>(size));

  // Two passes: the second repeats every title of the first, so each needs "0"s.
  CIndexStore store;
  Check(store.AnalyseFile(g_strPath) == 0);
  Check(store.AnalyseFile(g_strPath) == 0);
  const std::vector<Expected> page = Replay(std::string_view(reinterpret_cast<const char*>(data), size));
  const int count = store.GetCount();
  Check(static_cast<size_t>(count) == 2 * page.size());

  std::unordered_set<std::string> taken;
  for (int i = 0; i < count; ++i) {
    const Expected& expected = page[static_cast<size_t>(i) % page.size()];
    const std::optional<CArticle> article = store.GetArticle(i);
    Check(article.has_value());
    std::string key = expected.title;
    while (taken.count(key) != 0) key.push_back('0');
    Check(article->Title() == key);
    Check(store.FindIndex(key) == i);
    taken.insert(std::move(key));
    std::string url;
    Check(article->GetUrl(url) == 0 && url == expected.url);
    Check(article->Source() == expected.source && article->Date() == expected.date);
  }
  Check(!store.GetArticle(count));
  return 0;
}
