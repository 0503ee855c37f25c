// The listing of a load's addresses that tells new articles from listed ones.
#include "marvik/tree/urllisting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ListingCase {
  const char* name;
  std::vector<std::string> listed;
  std::string asked;
  bool contains;
};

TEST(UrlListingTest, ContainsWhatWasListedOnly) {
  const std::string article = "http://127.0.0.1:8080/articles/1200000.html";
  const ListingCase cases[] = {
      {"empty listing", {}, article, false},
      {"listed", {"http://a/1", article, "http://a/2"}, article, true},
      {"listed twice", {article, article}, article, true},
      {"a prefix of a listed address", {article}, article.substr(0, article.size() - 1), false},
      {"a listed address with more after it", {article}, article + "#x", false},
      {"the empty address", {""}, "", true},
      {"case matters", {"http://a/X"}, "http://a/x", false},
  };
  for (const ListingCase& c : cases) {
    CUrlListing listing;
    for (const std::string& url : c.listed) listing.Add(url);
    listing.Seal();
    EXPECT_EQ(listing.Contains(c.asked), c.contains) << c.name;
  }
}

// A range load adds its months to the listing of the top page: both are seen after the next
// Seal, and only then.
TEST(UrlListingTest, AddsAfterASealAreSeenFromTheNextOne) {
  CUrlListing listing;
  listing.Add("http://a/top");
  listing.Seal();
  listing.Add("http://a/month");
  EXPECT_TRUE(listing.Contains("http://a/top"));
  EXPECT_FALSE(listing.Contains("http://a/month"));
  listing.Seal();
  EXPECT_TRUE(listing.Contains("http://a/top"));
  EXPECT_TRUE(listing.Contains("http://a/month"));
  listing.Clear();
  EXPECT_FALSE(listing.Contains("http://a/top"));
}

// Many addresses that differ only in their last digits, as the archive's do.
TEST(UrlListingTest, TellsApartManySimilarAddresses) {
  CUrlListing listing;
  constexpr int kListed = 200000;
  listing.Reserve(kListed);
  for (int id = 0; id < kListed; ++id) {
    if (id % 7 != 3) listing.Add("http://127.0.0.1:8080/articles/" + std::to_string(id) + ".html");
  }
  listing.Seal();
  int wrong = 0;
  for (int id = 0; id < kListed; ++id) {
    const bool listed = id % 7 != 3;
    if (listing.Contains("http://127.0.0.1:8080/articles/" + std::to_string(id) + ".html") != listed) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
