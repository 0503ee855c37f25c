#pragma once

#include "marvik/platform/notifier.h"

#include <atomic>
#include <string>

namespace marvik::bench {

// Counts the store's messages; any message means a month failed and spoils the figures.
class CCountingNotifier final : public marvik::INotifier {
 public:
  void ShowMessage(const std::string&) override { ++m_nMessages; }
  void ShowStatusText(const std::string&) override {}
  int Messages() const { return m_nMessages; }

 private:
  std::atomic<int> m_nMessages{0};
};

// Drops the store's messages, for figures where a message would only slow the run down.
class CQuietNotifier final : public marvik::INotifier {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowStatusText(const std::string&) override {}
};

// The cores this process may run on (taskset limits them; the site servers inherit the limit).
int UsableCores();

// Bytes the allocator has handed out and not got back, over every arena: the chunks (with their
// headers) and the blocks mapped on their own.
double HeapInUse();

}  // namespace marvik::bench
