#include "marvik/index/enginelibrary.h"

#include "marvik/platform/programpath.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

void ReportLoadFailure(const std::string& path) {
  const char* reason = ::dlerror();
  std::fprintf(stderr, "marvik: cannot use %s: %s\n", path.c_str(), reason != nullptr ? reason : "unknown error");
}

}  // namespace

CEngineLibrary::CEngineLibrary() : CEngineLibrary(marvik::ProgramDirectory() + FileName()) {}

CEngineLibrary::CEngineLibrary(const std::string& path) {
  // A relative path would be looked up in the current folder, a bare name on the library
  // search path: both are places where anybody may have put an engine.so. The program's
  // folder is unknown (relative) when its file was removed while it runs.
  if (!path.starts_with('/')) {
    std::fprintf(stderr, "marvik: not loading %s: not an absolute path\n", path.c_str());
    return;
  }
  m_hModule = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m_hModule == nullptr) {
    ReportLoadFailure(path);
    return;
  }
  // The entry point is looked up once; it cannot change while the library stays loaded.
  m_pfnAnalysis = reinterpret_cast<AnalysisFn>(::dlsym(m_hModule, "ZelAnalysis"));
  if (m_pfnAnalysis == nullptr) ReportLoadFailure(path);
}

CEngineLibrary::~CEngineLibrary() {
  if (m_hModule != nullptr) ::dlclose(m_hModule);
}

int CEngineLibrary::Analyse(const std::string& line, std::string& out) {
  if (m_pfnAnalysis == nullptr) {
    out.clear();
    return -1;
  }
  // The engine writes a NUL-terminated text; only the first byte is cleared, for a line it
  // writes nothing for, and the read stops at the buffer's end whatever the engine did.
  char buffer[kOutputBufferSize];
  buffer[0] = '\0';
  const int kind = m_pfnAnalysis(line.c_str(), buffer);
  out.assign(buffer, ::strnlen(buffer, kOutputBufferSize));
  return kind;
}

int CEngineLibrary::AnalyseInPlace(const char* line, std::string_view& out) {
  if (m_pfnAnalysis == nullptr) {
    out = {};
    return -1;
  }
  m_buffer[0] = '\0';
  const int kind = m_pfnAnalysis(line, m_buffer);
  out = std::string_view(m_buffer, ::strnlen(m_buffer, kOutputBufferSize));
  return kind;
}
