// A stand-in for engine.so, planted where the program must never look for its classifier. It
// leaves a mark in the file that MARVIK_PLANTED_MARK names as soon as it is loaded (its code
// runs then, before any call), and it classifies every line as a title reading "planted".
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Mark(const char* what) {
  const char* path = std::getenv("MARVIK_PLANTED_MARK");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", what);
    std::fclose(file);
  }
}

[[gnu::constructor]] void OnLoad() { Mark("loaded"); }

}  // namespace

extern "C" [[gnu::visibility("default")]] int ZelAnalysis(const char*, char* out) {
  Mark("called");
  std::strcpy(out, "planted");
  return 3;
}
