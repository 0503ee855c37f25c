#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace marvik::test {

// The texts a listener was told, in order; the listener may be called from any thread.
class CReportLog {
 public:
  // A listener that keeps what it is told here; the log must outlive its use.
  std::function<void(const std::string&)> Listener() {
    return [this](const std::string& text) {
      const std::lock_guard lock(m_mutex);
      m_texts.push_back(text);
    };
  }
  std::vector<std::string> Texts() const {
    const std::lock_guard lock(m_mutex);
    return m_texts;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::string> m_texts;
};

}  // namespace marvik::test
