#include "classify.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string Format(const Classified& result) {
  return std::to_string(result.kind) + "\t" + result.text;
}

// page.txt is a small index page in code page 932; page.expected holds, for each of its lines,
// the kind, a TAB and the text.
class GoldenPage : public testing::Test {
 protected:
  const std::vector<std::string> m_lines = ReadLines(ENGINE_GOLDEN_DIR "/page.txt");
  const std::vector<std::string> m_expected = ReadLines(ENGINE_GOLDEN_DIR "/page.expected");
};

TEST_F(GoldenPage, EveryLineAsExpected) {
  ASSERT_FALSE(m_lines.empty());
  ASSERT_EQ(m_lines.size(), m_expected.size());
  for (size_t i = 0; i < m_lines.size(); ++i) {
    SCOPED_TRACE("page.txt line " + std::to_string(i + 1));
    EXPECT_EQ(Format(Classify(m_lines[i])), m_expected[i]);
  }
}

// Calls from several threads at once give the same results as single calls.
TEST_F(GoldenPage, SameResultsFromManyThreads) {
  ASSERT_EQ(m_lines.size(), m_expected.size());
  std::atomic<int> mismatches = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 200; ++round) {
        for (size_t i = 0; i < m_lines.size(); ++i) {
          if (Format(Classify(m_lines[i])) != m_expected[i]) ++mismatches;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
