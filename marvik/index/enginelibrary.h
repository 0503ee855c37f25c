#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The main program's binding to the classifier library engine.so. The library is loaded
// from the program's own folder by absolute path (never through the library search path, so
// a planted engine.so elsewhere is never picked up) and unloaded when the object goes away.
class CEngineLibrary {
 public:
  // Loads engine.so from the folder of the running program.
  CEngineLibrary();
  // Loads the library at `path`; a path that is not absolute loads nothing.
  explicit CEngineLibrary(const std::string& path);
  CEngineLibrary(const CEngineLibrary&) = delete;
  CEngineLibrary& operator=(const CEngineLibrary&) = delete;

  // Classifies one line (without its line break): `out` receives the line's text and the
  // result is its kind, 0 to 4. Returns -1 with an empty `out` when the library or its entry
  // point is missing.
  virtual int Analyse(const std::string& line, std::string& out);
  // As Analyse, for a caller that classifies a whole page: `line` is NUL-terminated and `out`
  // views this object's buffer, valid until the next call. Nothing is copied.
  int AnalyseInPlace(const char* line, std::string_view& out);
  virtual ~CEngineLibrary();

  // True when the library and its entry point were found.
  bool IsLoaded() const { return m_pfnAnalysis != nullptr; }
  // The folder-relative file name of the library.
  static const char* FileName() { return "engine.so"; }

 private:
  using AnalysisFn = int (*)(const char* line, char* out);
  static constexpr size_t kOutputBufferSize = 1024;
  void* m_hModule = nullptr;
  AnalysisFn m_pfnAnalysis = nullptr;
  char m_buffer[kOutputBufferSize];
};
