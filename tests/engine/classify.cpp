/*
 * Wraps one ZelAnalysis call in buffer checks that do not abort the test; the buffer is local, so
 * threads can call this at once.
 */
#include "classify.h"

#include "zelanalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

Classified Classify(const std::string& line) {
  constexpr size_t kBufferSize = 1024;
  // Nonzero, so a NUL found later must have been written by the call.
  constexpr char kGarbage = '\xCC';
  std::array<char, kBufferSize + 64> buffer;
  buffer.fill(kGarbage);

  Classified result;
  result.kind = ZelAnalysis(line.c_str(), buffer.data());

  EXPECT_TRUE(std::all_of(buffer.begin() + kBufferSize, buffer.end(),
                          [](char c) { return c == kGarbage; }))
      << "wrote past the 1024-byte buffer";
  const void* nul = std::memchr(buffer.data(), '\0', kBufferSize);
  EXPECT_NE(nul, nullptr) << "no NUL within the buffer";
  // Without a NUL, building the string would read past the array, so the text stays empty.
  if (nul != nullptr) result.text = buffer.data();
  return result;
}
