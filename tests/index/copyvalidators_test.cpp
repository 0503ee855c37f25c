// The validator file beside a local copy read back when it is not what the program wrote: in
// place of a file, something whose reading never ends must give no validators, at once.
#include "marvik/index/copyvalidators.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>

namespace {

using marvik::test::CTempDir;
using marvik::test::WriteFileBytes;
using namespace std::chrono_literals;

TEST(CopyValidatorsTest, NamedPipeInPlaceOfTheValidatorFileGivesNoValidatorsWithoutWaiting) {
  CTempDir dir;
  const std::string copy = dir.File("sa0303.html");
  const std::string page = "<html>\r\n<p>2003/03</p>\r\n</html>\r\n";
  ASSERT_TRUE(WriteFileBytes(copy, page));
  ASSERT_TRUE(WriteCopyValidators(copy, page, CPageValidators{"\"5f3a\"", ""}));
  ASSERT_TRUE(ReadCopyValidators(copy).has_value());
  const std::string pipe = ValidatorFilePath(copy);
  ASSERT_EQ(std::remove(pipe.c_str()), 0);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

  // A pipe nobody writes to: opening it to read waits for a writer, forever.
  auto reading = std::async(std::launch::async, [&copy] { return ReadCopyValidators(copy); });
  const bool answered = reading.wait_for(10s) == std::future_status::ready;
  // A reader still waiting is let go by a writer that comes and goes, so the test ends either way.
  while (reading.wait_for(100ms) != std::future_status::ready) {
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  EXPECT_TRUE(answered);
  EXPECT_FALSE(reading.get().has_value());
}

}  // namespace
