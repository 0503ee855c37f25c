// The read marks' set of hashes: filled from a sorted array as at a start, then changed through
// inserts and erases (kept beside the array), it agrees with a plain set all along.
#include "marvik/state/readtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Url(int id) { return "http://site.example/articles/" + std::to_string(id) + ".html"; }
std::uint64_t UrlHash(int id) { return CReadTable::Hash(Url(id)); }

// Every hash of `probes` is in `table` exactly when it is in `expected`.
void ExpectSame(const CReadTable& table, const std::set<std::uint64_t>& expected,
                const std::vector<std::uint64_t>& probes) {
  for (const std::uint64_t hash : probes) ASSERT_EQ(table.Contains(hash), expected.count(hash) == 1) << hash;
  EXPECT_EQ(table.Size(), expected.size());
}

TEST(ReadTableTest, AgreesWithASetThroughInsertsAndErases) {
  CReadTable table;
  std::set<std::uint64_t> expected;
  std::vector<std::uint64_t> probes;
  for (int id = 0; id <= 3000; ++id) probes.push_back(UrlHash(id));
  std::mt19937 random(7);
  // Few enough ids that erases hit often: erased, re-inserted and erased again.
  std::uniform_int_distribution<int> id(0, 3000);
  for (int step = 0; step < 40000; ++step) {
    const std::uint64_t hash = UrlHash(id(random));
    if (random() % 3 == 0) {
      ASSERT_EQ(table.Erase(hash), expected.erase(hash) == 1) << step;
    } else {
      ASSERT_EQ(table.Insert(hash), expected.insert(hash).second) << step;
    }
    if (step % 1000 == 0) ExpectSame(table, expected, probes);
  }
  ExpectSame(table, expected, probes);
}

// A table made from a sorted array holds exactly its hashes (duplicates once), whatever their
// spread over the directory: the ends of the range, runs sharing their top bits, a single one.
// Inserts and erases of what the array holds and of what it does not go on from there as on a
// table built one by one.
TEST(ReadTableTest, FilledFromASortedArrayThenChangedAgreesWithASet) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> spread;
  for (int id = 0; id < 50000; ++id) spread.push_back(UrlHash(id));
  std::vector<std::uint64_t> clustered;  // all in one directory entry and the next
  for (std::uint64_t i = 0; i < 3000; ++i) clustered.push_back((std::uint64_t{1} << 63) - 1500 + i);
  const struct {
    const char* name;
    std::vector<std::uint64_t> hashes;
  } cases[] = {
      {"none", {}},
      {"one", {42}},
      {"the ends of the range", {0, 1, kMax - 1, kMax}},
      {"duplicates", {5, 5, 5, 9, 9, kMax, kMax}},
      {"clustered", clustered},
      {"spread", spread},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint64_t> sorted = c.hashes;
    std::sort(sorted.begin(), sorted.end());
    const CReadTable filled(sorted);
    std::set<std::uint64_t> expected(sorted.begin(), sorted.end());
    std::vector<std::uint64_t> probes = sorted;
    for (const std::uint64_t hash : sorted) {
      if (hash > 0) probes.push_back(hash - 1);
      if (hash < kMax) probes.push_back(hash + 1);
    }
    for (int id = 50000; id < 50100; ++id) probes.push_back(UrlHash(id));
    probes.insert(probes.end(), {0, kMax, kMax / 2});
    ExpectSame(filled, expected, probes);

    CReadTable table(sorted);
    // Re-inserting what is there changes nothing; then erases, and inserts of erased ones.
    for (size_t i = 0; i < probes.size(); i += 2) {
      ASSERT_EQ(table.Insert(probes[i]), expected.insert(probes[i]).second) << i;
    }
    for (size_t i = 0; i < probes.size(); i += 3) {
      ASSERT_EQ(table.Erase(probes[i]), expected.erase(probes[i]) == 1) << i;
    }
    for (size_t i = 0; i < probes.size(); i += 6) {
      ASSERT_EQ(table.Insert(probes[i]), expected.insert(probes[i]).second) << i;
    }
    ExpectSame(table, expected, probes);
  }
}

// The hashes are kept in the state file: a change of the function would make every mark there
// unknown. These values are the file's.
TEST(ReadTableTest, HashIsTheOneTheFileKeeps) {
  const struct {
    const char* url;
    std::uint64_t hash;
  } cases[] = {
      {"", 11226277600056181624ULL},
      {"http://a/1", 16489295187259936389ULL},
      {"http://site.example/articles/12345.html", 12588033105116393608ULL},
  };
  for (const auto& c : cases) EXPECT_EQ(CReadTable::Hash(c.url), c.hash) << c.url;
}

// A prefix or an extension of a marked address is another address.
TEST(ReadTableTest, MatchesWholeAddressesOnly) {
  CReadTable table;
  ASSERT_TRUE(table.Insert(CReadTable::Hash("http://a/1")));
  EXPECT_TRUE(table.Contains("http://a/1"));
  EXPECT_FALSE(table.Contains("http://a/"));
  EXPECT_FALSE(table.Contains("http://a/10"));
  EXPECT_FALSE(table.Contains("http://a/1 "));
  EXPECT_FALSE(table.Contains(""));
  EXPECT_FALSE(table.Erase(CReadTable::Hash("http://a/10")));
  EXPECT_TRUE(table.Erase(CReadTable::Hash("http://a/1")));
  EXPECT_FALSE(table.Contains("http://a/1"));
  EXPECT_EQ(table.Size(), 0u);
}

}  // namespace
