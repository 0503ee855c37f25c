// The tree's filter words and its order: which titles and sources a typed text matches (case,
// width, code page 932 characters whose second byte is an ASCII letter), and the tree a build
// makes with a filter, newest first or only the unread articles from a small store.
#include "marvik/index/archiveloader.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/localtime.h"
#include "marvik/settings/appsettings.h"
#include "marvik/tree/indextreebuilder.h"
#include "marvik/tree/treefilter.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Code page 932 bytes of a few characters.
#define FW_A "\x82\x60"      // Ａ
// Each macro is a literal of its own because a hex escape runs on over any hex digits that follow.
// FW_A "b" is joined after the escapes are read, while "\x82\x60b" would take the b into the
// second escape.
#define FW_a "\x82\x81"      // ａ
#define FW_b "\x82\x82"      // ｂ
#define FW_1 "\x82\x50"      // １
#define FW_SPACE "\x81\x40"  // the full-width space
#define KATA_A "\x83\x41"    // ア: its second byte is 'A'
#define KATA_SO "\x83\x5C"   // ソ: its second byte is '\'
#define KATA_NI "\x83\x6A"   // ニ
#define HIRA_NI "\x82\xC9"   // に
#define KATA_NEWS "\x83\x6A\x83\x85\x81\x5B\x83\x58"  // ニュース

// One filter text, the title and source it is tried on, and whether it should match. The pointers
// are to string literals, so a case can be copied freely into the test parameters.
struct FilterCase {
  const char* name;
  const char* typed;
  const char* title;
  const char* source;
  bool matches;
};

// GoogleTest prints the parameter through this, so a case shows up as its name instead of a dump
// of its bytes.
std::ostream& operator<<(std::ostream& out, const FilterCase& c) { return out << c.name; }

class TreeFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(TreeFilterTest, MatchesTitleOrSourceByEveryWord) {
  const FilterCase& c = GetParam();
  EXPECT_EQ(CTreeFilter(c.typed).Matches(c.title, c.source), c.matches);
}

// "rust blog" matches because rust is in the title and blog in the source; "rust go" fails on
// "rust only" because neither field holds go. The second-byte cases guard against a plain byte
// search: KATA_A twice is 83 41 83 41, and 41 is also the letter A, which a search for "a" that
// ignores case would find inside the character.
INSTANTIATE_TEST_SUITE_P(
    Rules, TreeFilterTest,
    testing::Values(FilterCase{"EmptyMatchesAll", "", "anything", "", true},
                    FilterCase{"OnlySpacesMatchAll", "  " FW_SPACE " ", "anything", "", true},
                    FilterCase{"CaseIgnored", "RUST", "Learning rust", "", true},
                    FilterCase{"LowerFindsUpper", "abc", "ABC news", "", true},
                    FilterCase{"FullWidthLetterFindsHalf", FW_A "b", "ab", "", true},
                    FilterCase{"HalfWidthFindsFullWidth", "AB", "x" FW_a FW_b "x", "", true},
                    FilterCase{"FullWidthDigitFindsHalf", FW_1 "0", "Top 10", "", true},
                    FilterCase{"EveryWordMustBeFound", "rust go", "rust only", "", false},
                    FilterCase{"WordsMayMatchTitleAndSource", "rust blog", "rust 1.80", "blog.example", true},
                    FilterCase{"FullWidthSpaceSeparates", "rust" FW_SPACE "blog", "rust", "a blog", true},
                    FilterCase{"SourceAloneMatches", "example", "title", "www.example.com", true},
                    FilterCase{"NoMatch", "python", "rust", "go", false},
                    FilterCase{"JapaneseAsItIs", KATA_NEWS, "IT" KATA_NEWS "2", "", true},
                    FilterCase{"HiraganaIsNotKatakana", HIRA_NI, KATA_NI, "", false},
                    FilterCase{"LetterNotFoundInASecondByte", "a", KATA_A KATA_A, "", false},
                    FilterCase{"BackslashNotFoundInASecondByte", "\\", KATA_SO, "", false},
                    FilterCase{"WordBeforeAHalfCharacter", "x", "x\x83", "", true}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// The folded ranges end to end: the first and the last full-width digit and letter of each
// case fold to their half-width character, and the codes just outside each range (and just
// outside A-Z) stay what they are, whichever side of the match they are on.
TEST(TreeFilterFoldingTest, EachRangeFoldsFromItsFirstToItsLastCodeAndNoFurther) {
  const struct {
    const char* name;
    const char* wide;  // one character, code page 932
    const char* half;  // the character a fold of it would give
    bool folds;
  } cases[] = {
      {"full-width 0", "\x82\x4F", "0", true},
      {"full-width 9", "\x82\x58", "9", true},
      {"the code before full-width 0", "\x82\x4E", "/", false},
      {"the code after full-width 9", "\x82\x59", ":", false},
      {"full-width A", "\x82\x60", "a", true},
      {"full-width Z", "\x82\x79", "z", true},
      {"the code before full-width A", "\x82\x5F", "`", false},
      {"the code after full-width Z", "\x82\x7A", "{", false},
      {"full-width a", "\x82\x81", "A", true},
      {"full-width z", "\x82\x9A", "Z", true},
      {"the code before full-width a", "\x82\x80", "`", false},
      {"the code after full-width z", "\x82\x9B", "{", false},
      {"A", "A", "a", true},
      {"Z", "Z", "z", true},
      {"the code before A", "@", "`", false},
      {"the code after Z", "[", "{", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string title = std::string("x") + c.half + "x";
    const std::string wideTitle = std::string("x") + c.wide + "x";
    EXPECT_EQ(CTreeFilter(c.wide).Matches(title, ""), c.folds);
    EXPECT_EQ(CTreeFilter(c.half).Matches(wideTitle, ""), c.folds);
    EXPECT_TRUE(CTreeFilter(c.wide).Matches(wideTitle, ""));
  }
}

// A small store: four articles over three headings, one of them without a time.
class TreeBuildOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    m_settings.SetDateFormat("%Y/%m/%d");
    m_store.AddArticle("200306-010900", "alpha.example", "Old rust", "http://a/1");
    // This article and the next share a day but not a time, so they land under one heading,
    // 2003/06/03, and swap places when the newest come first.
    m_store.AddArticle("200306-031200", "beta.example", "New go", "http://a/2");
    m_store.AddArticle("200306-031800", "alpha.example", "Newest rust", "http://a/3");
    m_store.AddArticle("undated", "beta.example", "Untimed rust", "http://a/4");
  }

  // The tree as text, groups with their counts of matches and of unread articles:
  // "label(n)[unread]{child,child}". With `readState` the first and the third article are read.
  std::string Build(int mode, const char* typed, bool newestFirst, bool readState = false, bool unreadOnly = false) {
    CTreeBuildOptions options;
    options.filter = CTreeFilter(typed);
    options.newestFirst = newestFirst;
    options.unreadOnly = unreadOnly;
    CIndexTreeBuilder builder(m_settings.GetDateFormat());
    // The lookup has to be in place before Build runs. Without it no group gets an unread count,
    // and unreadOnly leaves the tree whole, as the last case expects.
    if (readState) builder.SetReadLookup([](const std::string& url) { return url == "http://a/1" || url == "http://a/3"; });
    builder.Build(mode, m_loader, options);
    return Render(builder.Content(), CIndexTreeContent::kRoot);
  }
  // Calls itself for each child and joins the results on the way back. The root adds no label or
  // braces, so a tree without matches renders as an empty string.
  static std::string Render(const CIndexTreeContent& content, int node) {
    std::string text;
    if (node != CIndexTreeContent::kRoot) {
      text = content.BytesOf(node);
      // A negative count means the node has none to show, as in a build without a filter; zero
      // would still be printed.
      if (content.nodes[node].count >= 0) text += "(" + std::to_string(content.nodes[node].count) + ")";
      // Zero is left out, so a group whose articles are all read looks the same as one built
      // without read state.
      if (content.nodes[node].unread > 0) text += "[" + std::to_string(content.nodes[node].unread) + "]";
    }
    const std::vector<int>& children = content.ChildrenOf(node);
    if (children.empty()) return text;
    std::string list;
    for (size_t i = 0; i < children.size(); ++i) list += (i > 0 ? "," : "") + Render(content, children[i]);
    // With the filter "new" by day and source, the inner calls give "beta.example(1){New go}" and
    // "alpha.example(1){Newest rust}"; the day joins them with a comma and puts "2003/06/03(2)"
    // and braces around them.
    return node == CIndexTreeContent::kRoot ? list : text + '{' + list + '}';
  }

  // Members are built in this order and destroyed in reverse. The settings need the directory's
  // path, and the loader is given pointers to the store and the settings, so it has to come after
  // both.
  marvik::test::CScopedDataDir m_data;
  CAppSettings m_settings{m_data.File("data.ini")};
  CIndexStore m_store;
  CArchiveLoader m_loader{&m_store, &m_settings};
};

struct BuildCase {
  const char* name;
  int mode;
  const char* typed;
  bool newestFirst;
  // Written in Render's form, with UNTIMED where the label of the group without a time belongs,
  // since that label depends on the local time zone.
  const char* tree;
  bool readState = false;
  bool unreadOnly = false;
};

std::ostream& operator<<(std::ostream& out, const BuildCase& c) { return out << c.name; }

class TreeBuildCasesTest : public TreeBuildOptionsTest, public testing::WithParamInterface<BuildCase> {};

TEST_P(TreeBuildCasesTest, BuildsTheTree) {
  const BuildCase& c = GetParam();
  // The group of the articles without a time is labelled as the time 0 is.
  std::string tree = c.tree;
  const size_t untimed = tree.find("UNTIMED");
  // 7 is the length of UNTIMED. One replacement is enough because no case has the word twice, and
  // the search minds case, so the title "Untimed rust" is left alone. Time 0 is 1970/01/01 in UTC
  // but 1969/12/31 in zones behind it.
  if (untimed != std::string::npos) tree.replace(untimed, 7, marvik::FormatLocalTime(0, "%Y/%m/%d"));
  EXPECT_EQ(Build(c.mode, c.typed, c.newestFirst, c.readState, c.unreadOnly), tree);
}

// With read state the first and third articles are read, so 2003/06/03 keeps both titles but
// counts [1], for New go. Unread only with "rust" drops two of the three matches as read, leaving
// (1)[1]: the match count covers just the articles shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeBuildCasesTest,
    testing::Values(
        BuildCase{"LoadOrder", CIndexTreeBuilder::VIEW_BY_DATE, "", false,
                  "2003/06/01{Old rust},2003/06/03{New go,Newest rust},UNTIMED{Untimed rust}"},
        BuildCase{"NewestFirstByDate", CIndexTreeBuilder::VIEW_BY_DATE, "", true,
                  "2003/06/03{Newest rust,New go},2003/06/01{Old rust},UNTIMED{Untimed rust}"},
        BuildCase{"NewestFirstBySourceKeepsTheSources", CIndexTreeBuilder::VIEW_BY_SOURCE, "", true,
                  "alpha.example{Newest rust,Old rust},beta.example{New go,Untimed rust}"},
        BuildCase{"FilterHidesGroupsAndCounts", CIndexTreeBuilder::VIEW_BY_DATE, "RUST", false,
                  "2003/06/01(1){Old rust},2003/06/03(1){Newest rust},UNTIMED(1){Untimed rust}"},
        BuildCase{"FilterBySourceWord", CIndexTreeBuilder::VIEW_BY_SOURCE, "beta", false,
                  "beta.example(2){New go,Untimed rust}"},
        BuildCase{"FilterCountsBothLevels", CIndexTreeBuilder::VIEW_BY_DATE_SOURCE, "new", false,
                  "2003/06/03(2){beta.example(1){New go},alpha.example(1){Newest rust}}"},
        BuildCase{"FilterAndNewestFirst", CIndexTreeBuilder::VIEW_BY_SOURCE, "rust", true,
                  "alpha.example(2){Newest rust,Old rust},beta.example(1){Untimed rust}"},
        BuildCase{"NothingMatches", CIndexTreeBuilder::VIEW_BY_DATE, "python", false, ""},
        BuildCase{"ReadStateCountsTheUnread", CIndexTreeBuilder::VIEW_BY_DATE, "", false,
                  "2003/06/01{Old rust},2003/06/03[1]{New go,Newest rust},UNTIMED[1]{Untimed rust}", true},
        BuildCase{"UnreadOnlyLeavesOutReadArticlesAndTheirGroups", CIndexTreeBuilder::VIEW_BY_DATE, "", false,
                  "2003/06/03[1]{New go},UNTIMED[1]{Untimed rust}", true, true},
        BuildCase{"UnreadOnlyWithAFilterCountsTheUnreadMatches", CIndexTreeBuilder::VIEW_BY_DATE_SOURCE, "rust", false,
                  "UNTIMED(1)[1]{beta.example(1)[1]{Untimed rust}}", true, true},
        BuildCase{"UnreadOnlyAndNewestFirst", CIndexTreeBuilder::VIEW_BY_SOURCE, "", true,
                  "beta.example[2]{New go,Untimed rust}", true, true},
        BuildCase{"UnreadOnlyWithoutReadStateShowsEverything", CIndexTreeBuilder::VIEW_BY_SOURCE, "", false,
                  "alpha.example{Old rust,Newest rust},beta.example{New go,Untimed rust}", false, true}),
    [](const testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

}  // namespace
