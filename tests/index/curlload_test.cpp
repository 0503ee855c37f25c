// libcurl comes with the first download or URL parse, not with the program: a program that
// never downloads never maps it and the libraries it needs. A process of its own, since any
// earlier test that downloads would have loaded it.
#include "marvik/index/netdownloader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Whether libcurl is in the process, asked by its soname without loading it.
bool CurlLoaded() {
  void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
  if (library != nullptr) ::dlclose(library);
  return library != nullptr;
}

TEST(CurlLoadTest, LoadedOnFirstUseBySoname) {
  EXPECT_FALSE(CurlLoaded()) << "libcurl was loaded with the program";
  {
    // A downloader that never downloads, closed twice over (Close, then its destructor).
    CNetDownloader unused;
    unused.Close();
  }
  EXPECT_FALSE(CurlLoaded()) << "a downloader that never downloaded loaded libcurl";
  EXPECT_EQ(AbsoluteUrl("host.invalid/a/../b?q#f"), "http://host.invalid/b?q#f");
  EXPECT_TRUE(CurlLoaded());
}

}  // namespace
