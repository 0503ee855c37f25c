// The read marks' look-up table: inserts, erases (which move later slots back into the hole
// and compact the text now and then) and look-ups agree with a plain set all along.
#include "marvik/state/readtable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace {

std::string Url(int id) { return "http://site.example/articles/" + std::to_string(id) + ".html"; }

TEST(ReadTableTest, AgreesWithASetThroughInsertsAndErases) {
  CReadTable table;
  std::set<std::string> expected;
  std::mt19937 random(7);
  // Few enough ids that erases hit often: long probe runs, moves back and compactions.
  std::uniform_int_distribution<int> id(0, 3000);
  for (int step = 0; step < 40000; ++step) {
    const std::string url = Url(id(random));
    if (random() % 3 == 0) {
      EXPECT_EQ(table.Erase(url), expected.erase(url) == 1) << step;
    } else {
      EXPECT_EQ(table.Insert(url), expected.insert(url).second) << step;
    }
    if (step % 1000 == 0) {
      for (int other = 0; other <= 3000; ++other) {
        ASSERT_EQ(table.Contains(Url(other)), expected.count(Url(other)) == 1) << step << " " << other;
      }
    }
  }
  EXPECT_EQ(table.Size(), expected.size());
}

// A prefix or an extension of a marked address is another address.
TEST(ReadTableTest, MatchesWholeAddressesOnly) {
  CReadTable table;
  ASSERT_TRUE(table.Insert("http://a/1"));
  EXPECT_TRUE(table.Contains("http://a/1"));
  EXPECT_FALSE(table.Contains("http://a/"));
  EXPECT_FALSE(table.Contains("http://a/10"));
  EXPECT_FALSE(table.Contains(""));
  EXPECT_FALSE(table.Erase("http://a/10"));
  EXPECT_TRUE(table.Erase("http://a/1"));
  EXPECT_FALSE(table.Contains("http://a/1"));
  EXPECT_EQ(table.Size(), 0u);
}

}  // namespace
