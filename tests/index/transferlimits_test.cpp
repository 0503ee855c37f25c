// The download limits that data.ini's "Network" section sets.
#include "marvik/index/transferlimits.h"
#include "marvik/settings/appsettings.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using marvik::test::CTempDir;
using marvik::test::WriteFileBytes;

// An unusable value, be it negative, malformed or too large, is expected to give the key's
// default, not the nearest allowed number: "1000001" gives 1024.
TEST(TransferLimitsTest, NetworkValuesAreWholeNumbersWithDefaults) {
  const struct {
    const char* name;
    std::optional<std::string> value;  // none: the key is missing
    int bytes;                         // what LowSpeedBytes then gives
  } cases[] = {
      {"missing key", std::nullopt, 1024},
      {"empty value", "", 1024},
      {"a number", "512", 512},
      {"zero switches the limit off", "0", 0},
      {"negative", "-5", 1024},
      {"not a number", "2k", 1024},
      {"beyond the most", "1000001", 1024},
  };
  CTempDir dir;
  const std::string path = dir.File("data.ini");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ini = "[Network]\r\n";
    // All three keys get the same text, so one case checks each of them; the missing-key case
    // leaves the section empty.
    if (c.value) ini += "LowSpeedBytes=" + *c.value + "\r\nLowSpeedSeconds=" + *c.value + "\r\nMaxSeconds=" + *c.value + "\r\n";
    ASSERT_TRUE(WriteFileBytes(path, ini));
    const CAppSettings settings(path);
    EXPECT_EQ(settings.GetLowSpeedBytes(), c.bytes);
    // An expected 1024 doubles as the mark that defaults apply, so a case with a valid "1024"
    // would wrongly expect 30 and 300 here.
    const int seconds = c.bytes == 1024 ? 30 : c.bytes;
    EXPECT_EQ(settings.GetLowSpeedSeconds(), seconds);
    const int maxSeconds = c.bytes == 1024 ? 300 : c.bytes;
    EXPECT_EQ(settings.GetMaxSeconds(), maxSeconds);
    const CTransferLimits limits = CTransferLimits::FromSettings(settings);
    EXPECT_EQ(limits.lowSpeedBytes, c.bytes);
    EXPECT_EQ(limits.lowSpeedSeconds, seconds);
    // Only this limit changes unit: the default 300 becomes 300000, and 0 stays 0.
    EXPECT_EQ(limits.maxMilliseconds, maxSeconds * 1000L);
  }
}

}  // namespace
