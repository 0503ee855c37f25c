#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace marvik::site {

// The request log: one JSON object per line,
//   {"method":"GET","path":"/orvantis/","headers":{"User-Agent":"...",...}}
// written and flushed as each request arrives, so a test can read it while the server runs.
// Header bytes that are not UTF-8 are written as \u00XX escapes of the single bytes.
// Safe to call from several threads. Without Open() it writes nothing.
class CRequestLog final {
 public:
  CRequestLog() = default;
  ~CRequestLog();
  CRequestLog(const CRequestLog&) = delete;
  CRequestLog& operator=(const CRequestLog&) = delete;

  // Creates or truncates `path`. False when the file cannot be opened.
  bool Open(const std::string& path);
  void Write(const std::string& method, const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& headers);

  // The JSON string literal (with quotes) for `text`.
  static std::string JsonString(const std::string& text);

 private:
  std::mutex m_mutex;
  std::FILE* m_pFile = nullptr;
};

}  // namespace marvik::site
