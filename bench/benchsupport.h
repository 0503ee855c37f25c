#pragma once

#include "marvik/platform/notifier.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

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

// The mean times of several sides of a comparison whose passes are taken in turns (one pass of
// each, over and over), so that a busy moment of a shared machine falls on every side alike.
// Measured apart, a few seconds from each other, the same two sides' ratio swung by a third.
class CTurns final {
 public:
  explicit CTurns(size_t sides) : m_totalNs(sides, 0.0), m_passes(sides, 0) {}
  // Runs `pass` and counts its time to `side`.
  template <typename Pass>
  void Time(size_t side, Pass&& pass) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    m_totalNs[side] += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    ++m_passes[side];
  }
  double MeanNs(size_t side) const { return m_passes[side] == 0 ? 0 : m_totalNs[side] / m_passes[side]; }

 private:
  std::vector<double> m_totalNs;
  std::vector<int> m_passes;
};

// The cores this process may run on (taskset limits them; the site servers inherit the limit).
int UsableCores();

// Bytes the allocator has handed out and not got back, over every arena: the chunks (with their
// headers) and the blocks mapped on their own.
double HeapInUse();

}  // namespace marvik::bench
