/*
 * Keeps each message and status text reported to it in two lists, in arrival order, until they are
 * cleared, so a test can check them afterwards. One mutex guards both lists and readers get copies
 * made under it, so reports may come from several threads.
 */
#pragma once

#include "marvik/platform/notifier.h"

#include <mutex>
#include <string>
#include <vector>

namespace marvik::test {

// Records what the core reports instead of showing it.
class CRecordingNotifier final : public INotifier {
 public:
  void ShowMessage(const std::string& text) override {
    std::lock_guard lock(m_mutex);
    m_messages.push_back(text);
  }
  void ShowStatusText(const std::string& text) override {
    std::lock_guard lock(m_mutex);
    m_statusTexts.push_back(text);
  }
  std::vector<std::string> Messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
  }
  void Clear() {
    std::lock_guard lock(m_mutex);
    m_messages.clear();
    m_statusTexts.clear();
  }
  std::vector<std::string> StatusTexts() const {
    std::lock_guard lock(m_mutex);
    return m_statusTexts;
  }

 private:
  // Mutable because the const readers must lock it too.
  mutable std::mutex m_mutex;
  std::vector<std::string> m_messages;
  std::vector<std::string> m_statusTexts;
};

}  // namespace marvik::test
