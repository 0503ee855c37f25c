// The flags a build of the tree takes from the build before: which articles a walk looks up
// again when the page it walks has changed (added, dropped, replaced articles), that the flags
// it answers are those of the marks whatever it took from where, and that the program's marks
// reach the cached flags, made between walks or while one runs on another thread.
#include "marvik/tree/articleflagcache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Urls = std::vector<std::string>;

// Ten addresses of one length, as a page's articles have: "http://site.example/a/0000" and on.
Urls Page(int first = 0, int count = 10) {
  Urls urls;
  for (int i = first; i < first + count; ++i) {
    std::string number = std::to_string(i);
    urls.push_back("http://site.example/a/" + std::string(4 - number.size(), '0') + number);
  }
  return urls;
}

Urls Without(Urls urls, size_t from, size_t count) {
  urls.erase(urls.begin() + static_cast<long>(from), urls.begin() + static_cast<long>(from + count));
  return urls;
}

Urls Joined(Urls head, const Urls& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

Urls Replaced(Urls urls, size_t at, const std::string& url) {
  urls[at] = url;
  return urls;
}

// Walks `urls` with look-ups that answer from `read` and `fresh` and note what they were asked.
struct Walker {
  CArticleFlagCache cache;
  std::set<std::string> read;
  std::set<std::string> fresh;
  std::vector<std::string> askedRead;

  std::vector<std::uint8_t> Walk(const Urls& urls) {
    askedRead.clear();
    cache.BeginWalk(
        [this](const std::string& url) {
          askedRead.push_back(url);
          return read.count(url) != 0;
        },
        [this](const std::string& url) { return fresh.count(url) != 0; });
    std::vector<std::uint8_t> flags;
    for (const std::string& url : urls) flags.push_back(cache.Next(url));
    cache.EndWalk();
    return flags;
  }
  // The flags the marks give each address.
  std::vector<std::uint8_t> Expected(const Urls& urls) const {
    std::vector<std::uint8_t> flags;
    for (const std::string& url : urls) {
      flags.push_back(static_cast<std::uint8_t>((read.count(url) != 0 ? CArticleFlagCache::kRead : 0) |
                                                (fresh.count(url) != 0 ? CArticleFlagCache::kFresh : 0)));
    }
    return flags;
  }
};

struct WalkCase {
  const char* name;
  Urls before;
  Urls after;
  Urls lookedUp;  // what the second walk has to look up, in order
};

std::ostream& operator<<(std::ostream& out, const WalkCase& c) { return out << c.name; }

class FlagCacheWalkTest : public testing::TestWithParam<WalkCase> {};

// Every third article read, in both pages; the second walk looks up only what the first did
// not walk, answers every article as the marks do, and keeps the second page's addresses.
TEST_P(FlagCacheWalkTest, LooksUpOnlyWhatTheWalkBeforeDidNotHold) {
  const WalkCase& c = GetParam();
  Walker walker;
  for (const Urls* page : {&c.before, &c.after}) {
    for (size_t i = 0; i < page->size(); i += 3) walker.read.insert((*page)[i]);
  }
  ASSERT_EQ(walker.Walk(c.before), walker.Expected(c.before));
  EXPECT_EQ(walker.Walk(c.after), walker.Expected(c.after));
  EXPECT_EQ(walker.askedRead, c.lookedUp);
  const auto addresses = walker.cache.Addresses();
  ASSERT_EQ(addresses->Size(), static_cast<int>(c.after.size()));
  for (int place = 0; place < addresses->Size(); ++place) {
    EXPECT_EQ(addresses->At(place), c.after[place]);
    std::vector<int> found;
    addresses->ForEachPlace(c.after[place], [&](int at) { found.push_back(at); });
    EXPECT_NE(std::find(found.begin(), found.end(), place), found.end()) << c.after[place];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FlagCacheWalkTest,
    testing::Values(WalkCase{"SamePage", Page(), Page(), {}},
                    WalkCase{"FirstWalk", {}, Page(0, 3), Page(0, 3)},
                    WalkCase{"ArticlesAddedAtTheTop", Page(), Joined(Page(20, 2), Page()), Page(20, 2)},
                    WalkCase{"ArticlesAddedInTheMiddle", Page(), Joined(Joined(Page(0, 5), Page(20, 1)), Page(5, 5)),
                             Page(20, 1)},
                    WalkCase{"ArticlesDroppedInTheMiddle", Page(), Without(Page(), 3, 4), {}},
                    WalkCase{"ArticlesDroppedAtTheEnd", Page(), Page(0, 6), {}},
                    WalkCase{"PageGrownAtTheEnd", Page(0, 6), Page(), Page(6, 4)},
                    // An address that begins as the cached one does, then one of the same length
                    // whose bytes alone tell them apart.
                    WalkCase{"AnotherAddressAtAPlace", Page(), Replaced(Page(), 4, "http://site.example/a/0004x"),
                             {"http://site.example/a/0004x"}},
                    WalkCase{"OneByteDiffers", Page(), Replaced(Page(), 6, "http://site.example/b/0006"),
                             {"http://site.example/b/0006"}},
                    WalkCase{"AnotherPage", Page(0, 4), Page(100, 4), Page(100, 4)},
                    // More dropped than the walk looks ahead: what follows is looked up again.
                    WalkCase{"ManyDropped", Page(0, 30), Joined(Page(0, 2), Page(25, 5)), Page(25, 5)}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// A mark noted between walks reaches every place of its address (two articles share one) and
// the next walk asks nothing; a mark taken back likewise.
TEST(FlagCacheMarksTest, MarksNotedBetweenWalksReachEveryPlaceOfTheAddress) {
  Walker walker;
  const Urls page = Joined(Page(0, 4), Page(1, 1));  // 0001 twice
  walker.Walk(page);
  for (const auto& [url, read] : {std::pair{"http://site.example/a/0001", true}, std::pair{"http://site.example/a/0003", true},
                                  std::pair{"http://site.example/a/0003", false}}) {
    walker.cache.NoteMark(url, read);
    if (read) {
      walker.read.insert(url);
    } else {
      walker.read.erase(url);
    }
  }
  EXPECT_EQ(walker.Walk(page), walker.Expected(page));
  EXPECT_TRUE(walker.askedRead.empty());
  EXPECT_EQ(walker.Walk(page)[4], CArticleFlagCache::kRead);
}

// The new flags are looked up again once after RecheckFresh, the read flags are kept.
TEST(FlagCacheMarksTest, NewFlagsAreLookedUpAgainAfterALoad) {
  Walker walker;
  const Urls page = Page(0, 5);
  walker.read = {page[0]};
  walker.fresh = {page[1], page[2]};
  EXPECT_EQ(walker.Walk(page), walker.Expected(page));
  walker.fresh = {page[3]};
  EXPECT_NE(walker.Walk(page), walker.Expected(page));  // not told: the flags of the walk before
  walker.cache.RecheckFresh();
  EXPECT_EQ(walker.Walk(page), walker.Expected(page));
  EXPECT_TRUE(walker.askedRead.empty());
}

// Marks noted on another thread while walks run are never lost: once the marking thread has
// ended, the next walk answers every article as the marks are.
TEST(FlagCacheMarksTest, MarksNotedWhileAWalkRunsReachTheNextWalk) {
  Walker walker;
  const Urls page = Page(0, 400);
  walker.Walk(page);
  std::atomic<bool> started{false};
  std::thread marking([&] {
    started = true;
    for (size_t i = 0; i < page.size(); i += 2) walker.cache.NoteMark(page[i], true);
  });
  while (!started) std::this_thread::yield();
  for (int walk = 0; walk < 5; ++walk) {
    walker.cache.BeginWalk({}, {});
    for (const std::string& url : page) walker.cache.Next(url);
    walker.cache.EndWalk();
  }
  marking.join();
  for (size_t i = 0; i < page.size(); i += 2) walker.read.insert(page[i]);
  EXPECT_EQ(walker.Walk(page), walker.Expected(page));
  EXPECT_TRUE(walker.askedRead.empty());
}

}  // namespace
