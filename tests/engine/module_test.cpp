#include "zelanalysis.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace {

// The shipped engine.so, loaded the way the main program loads it: from the folder of the
// running executable, the entry point found by its undecorated name.
TEST(EngineModule, ExportsZelAnalysis) {
  const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const std::string path = (folder / "engine.so").string();
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();

  using AnalysisFn = int (*)(const char* line, char* out);
  const auto analyse = reinterpret_cast<AnalysisFn>(::dlsym(module, "ZelAnalysis"));
  ASSERT_NE(analyse, nullptr);
  EXPECT_NE(analyse, &ZelAnalysis) << "found the test's own copy, not the module's";

  char out[1024];
  EXPECT_EQ(analyse("<a name=221504><h1>200205-221504</h1>", out), 1);
  EXPECT_STREQ(out, "200205-221504");
  ::dlclose(module);
}

}  // namespace
