// The read marks' look-up table: inserts, erases (which move later slots back into the hole
// and compact the text now and then) and look-ups agree with a plain set all along.
#include "marvik/state/readtable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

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

// A table filled from batches at once (as at a start, from several readers) holds exactly their
// addresses, and inserts, erases and growth go on from there as on a table built one by one.
TEST(ReadTableTest, FilledFromBatchesThenChangedAgreesWithASet) {
  const struct {
    const char* name;
    std::vector<int> batchSizes;
  } cases[] = {
      {"no batch", {}},
      {"one empty batch", {0}},
      {"a single address", {1}},
      {"an empty first batch", {0, 40}},
      {"an empty last batch", {300, 0}},
      {"two large batches", {700, 1300}},
      {"three batches", {5, 64, 31}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CReadTable::CBatch> batches(c.batchSizes.size());
    std::set<std::string> expected;
    int next = 0;
    for (size_t b = 0; b < batches.size(); ++b) {
      for (int i = 0; i < c.batchSizes[b]; ++i) {
        batches[b].Add(Url(next));
        expected.insert(Url(next++));
      }
    }
    CReadTable table;
    table.Insert(Url(-1));  // whatever was there before goes
    table.FillDistinct(std::move(batches));
    EXPECT_EQ(table.Size(), expected.size());
    EXPECT_FALSE(table.Contains(Url(-1)));
    // Re-inserting what is there changes nothing; new ones make the table grow past its fill and
    // the room it was given beyond it.
    const int end = 5 * next + 200;
    for (int id = 0; id < end; id += 3) EXPECT_EQ(table.Insert(Url(id)), expected.insert(Url(id)).second) << id;
    for (int id = 0; id < end; id += 5) EXPECT_EQ(table.Erase(Url(id)), expected.erase(Url(id)) == 1) << id;
    for (int id = -1; id < end; ++id) ASSERT_EQ(table.Contains(Url(id)), expected.count(Url(id)) == 1) << id;
    EXPECT_EQ(table.Size(), expected.size());
  }
}

// A batch cut short keeps its first addresses and takes more after them.
TEST(ReadTableTest, TruncatedBatchKeepsItsFirstAddresses) {
  std::vector<CReadTable::CBatch> batches(1);
  for (int id = 0; id < 10; ++id) batches[0].Add(Url(id));
  batches[0].Truncate(4);
  batches[0].Truncate(20);  // beyond its size: nothing to cut
  batches[0].Add(Url(100));
  ASSERT_EQ(batches[0].Size(), 5u);
  EXPECT_EQ(batches[0].At(3), Url(3));
  EXPECT_EQ(batches[0].At(4), Url(100));
  CReadTable table;
  table.FillDistinct(std::move(batches));
  EXPECT_EQ(table.Size(), 5u);
  EXPECT_TRUE(table.Contains(Url(3)));
  EXPECT_TRUE(table.Contains(Url(100)));
  EXPECT_FALSE(table.Contains(Url(4)));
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
