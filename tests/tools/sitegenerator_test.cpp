// The generated site without a server: the index pages' layout, checked line by line against
// the generator's own article lists, and the other pages' shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "marvik/platform/codepage.h"
#include "tools/index-site/fillerpage.h"
#include "tools/index-site/sitegenerator.h"

namespace marvik::site {
namespace {

// Reads generated pages back with a line classifier written apart from the generator, and compares
// the result with the article lists that the generator reports. Options gives a repeatable site,
// ReadIndexPage turns a page into articles and layout errors, and ExpectPageHolds checks both
// against the expected list. The remaining tests look straight at the months, file names, titles
// and the pages that are not indexes. Index text stays in code page 932 and is compared byte by
// byte, without conversion.
constexpr std::string_view kBase = "http://127.0.0.1:4321/";
constexpr std::string_view kFullWidthSpace = "\x81\x40";

// Sets only the seed and the address. The counts and months that tests expect without setting
// them, such as 60 top articles or December 2026, come from the defaults of SiteOptions.
SiteOptions Options(uint64_t seed = 1) {
  SiteOptions options;
  options.seed = seed;
  options.baseUrl = std::string(kBase);
  return options;
}

// The views point into the page, so its text must outlive the result. A newline ends a line and
// does not start another: "a\n" gives one line, "a\n\nb" gives three with an empty one in the
// middle.
std::vector<std::string_view> Lines(std::string_view page) {
  std::vector<std::string_view> lines;
  while (!page.empty()) {
    const size_t end = page.find('\n');
    lines.push_back(page.substr(0, end));
    page = end == std::string_view::npos ? std::string_view() : page.substr(end + 1);
  }
  return lines;
}

// Changes text only on success. The size check keeps prefix and suffix from sharing characters:
// "aba" does not match prefix "ab" with suffix "ba", because 3 is less than 4.
bool Strip(std::string_view& text, std::string_view prefix, std::string_view suffix) {
  if (text.size() < prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix)) {
    return false;
  }
  text = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  return true;
}

// Empty text does not count as digits, so a number accepted here has something for std::stoi to
// read.
bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// An index page read back by the layout rules alone: what the page says, and every place where
// it breaks them.
struct ReadPage {
  std::vector<SiteArticle> articles;
  std::vector<std::string> errors;
};

// Works as a state machine over the kind of the previous line. A source follows a heading or a
// URL, a title follows a source or a URL, and a URL follows a title. One heading can thus cover
// several sources, and one source several articles. The state moves on even after an error, so a
// malformed line does not by itself make the following ones fail.
ReadPage ReadIndexPage(std::string_view page) {
  enum class Line { Frame, Heading, Source, Title, Url };
  ReadPage read;
  // These carry over from line to line: a date or source holds for every article below it until
  // the next heading or source line replaces it.
  std::string date, source, title;
  int sourceIndex = -1;
  Line previous = Line::Frame;
  bool inGroups = false, afterGroups = false;
  int number = 0;
  for (std::string_view line : Lines(page)) {
    ++number;
    // Reports the whole line, since rest may already be cut down when a check fails.
    auto fail = [&](const std::string& what) {
      read.errors.push_back("line " + std::to_string(number) + ": " + what + ": " + std::string(line));
    };
    std::string_view rest = line;
    if (line.starts_with("<a name=") && line.find("<h1>") != std::string_view::npos) {
      const size_t close = rest.find('>');
      // The opening text is 8 characters long and has no closing bracket. The line is known to
      // hold an h1 tag, so the bracket is found at position 8 or later and the subtraction cannot
      // wrap.
      const std::string_view anchor = rest.substr(8, close - 8);
      rest = rest.substr(close + 1);
      // A heading is six characters, a dash and the six digits of the anchor, 13 in all. The
      // length is tested before the character at 6 is read, so a short heading is reported without
      // reading past its end.
      if (!Strip(rest, "<h1>", "</h1>") || rest.size() != 13 || rest[6] != '-' || rest.substr(7) != anchor ||
          !IsDigits(anchor) || anchor.size() != 6) {
        fail("bad heading");
      }
      if (previous != Line::Frame && previous != Line::Url) fail("heading in the middle of an entry");
      if (afterGroups) fail("heading after the closing lines");
      date = std::string(rest);
      inGroups = true;
      previous = Line::Heading;
    } else if (line.find("class=\"s\"") != std::string_view::npos) {
      const std::string sitePrefix = "<a href=\"" + std::string(kBase) + "sites/";
      const size_t close = rest.find("/\" class=\"s\">");
      if (!rest.starts_with(sitePrefix) || close == std::string_view::npos) {
        fail("bad source line");
      } else {
        const std::string_view index = rest.substr(sitePrefix.size(), close - sitePrefix.size());
        // 13 is the length of the text searched for to find close, so rest now begins at the
        // source name.
        rest = rest.substr(close + 13);
        // The name must be plain text: a tag left inside it after the closing part is stripped is
        // an error.
        if (!IsDigits(index) || !Strip(rest, "", "</a><br>") || rest.find('<') != std::string_view::npos) {
          fail("bad source line");
        }
        // An index that is not a number has been reported already. The -1 keeps std::stoi from
        // throwing, so the rest of the page is still read.
        sourceIndex = IsDigits(index) ? std::stoi(std::string(index)) : -1;
      }
      if (previous != Line::Heading && previous != Line::Url) fail("source line out of place");
      source = std::string(rest);
      previous = Line::Source;
    } else if (line.starts_with(kFullWidthSpace)) {
      // Only the last line break is taken off, so a title with a break of its own keeps it and
      // still matches the generator's title.
      if (!Strip(rest, kFullWidthSpace, "<br>") || rest.empty()) fail("bad title line");
      if (previous != Line::Source && previous != Line::Url) fail("title line out of place");
      title = std::string(rest);
      previous = Line::Title;
    } else if (line.starts_with("<a href=\"http://")) {
      const size_t close = rest.find("\">");
      const std::string_view href = rest.substr(9, close - 9);
      rest = rest.substr(close + 2);
      // The visible text must repeat the link's address. If no end of the link was found, close +
      // 2 wraps around to 1, so the cut above stays within the line and the error is reported
      // here.
      if (close == std::string_view::npos || !Strip(rest, "", "</a><br><br>") || rest != href) fail("bad URL line");
      if (previous != Line::Title) fail("URL line without a title line before it");
      // The URL line is the last of an entry, so the article is complete here. The page does not
      // show the id, so it stays 0 and ExpectPageHolds does not compare it.
      read.articles.push_back({0, date, sourceIndex, source, title, std::string(href)});
      previous = Line::Url;
    } else {
      // Anything else must be a line the classifier ignores: markup, never empty, not indented.
      if (!line.starts_with("<") || line.find("<h1>") != std::string_view::npos) fail("stray line");
      // Several closing lines may follow one another, but the first must come after a URL line.
      // Markup straight after a heading, source or title means that an entry was left unfinished.
      if (inGroups && previous != Line::Url && previous != Line::Frame) fail("markup inside an entry");
      // From here on a heading fails by this flag, and a source or title fails because the line
      // before it is markup, so no further entry is accepted without an error.
      if (inGroups) afterGroups = true;
      previous = Line::Frame;
    }
  }
  return read;
}

void ExpectPageHolds(const std::string& page, const std::vector<SiteArticle>& expected) {
  const ReadPage read = ReadIndexPage(page);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(read.errors.empty()) << read.errors.size() << " layout errors, first: " << read.errors.front();
  // Stops this function when the counts differ, because the loop below indexes both lists by the
  // same number. The calling test goes on.
  ASSERT_EQ(read.articles.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("article " + std::to_string(i));
    EXPECT_EQ(read.articles[i].dateKey, expected[i].dateKey);
    EXPECT_EQ(read.articles[i].sourceIndex, expected[i].sourceIndex);
    EXPECT_EQ(read.articles[i].source, expected[i].source);
    EXPECT_EQ(read.articles[i].title, expected[i].title);
    EXPECT_EQ(read.articles[i].url, expected[i].url);
  }
}

TEST(SiteGeneratorTest, IndexPagesHoldExactlyTheListedArticlesInTheClassifierLayout) {
  const CSiteGenerator site(Options());
  ASSERT_EQ(site.TopArticles().size(), 60u);
  ExpectPageHolds(site.TopPage(), site.TopArticles());
  for (const SiteMonth month : site.ArchiveMonths()) {
    SCOPED_TRACE(CSiteGenerator::ArchiveFileName(month));
    const std::optional<std::string> page = site.ArchivePage(month.year, month.month);
    // The page is dereferenced below, so a month that is listed but has no page must stop the test
    // here.
    ASSERT_TRUE(page.has_value());
    const std::vector<SiteArticle> articles = site.ArchiveArticles(month.year, month.month);
    ASSERT_EQ(articles.size(), 30u);
    ExpectPageHolds(*page, articles);
  }
}

TEST(SiteGeneratorTest, ArticleCountsFollowTheOptions) {
  // 37 and 13 do not divide evenly over the days of a month, and 1000 articles in one month must
  // put many under a single heading. With no articles the page must still be free of layout
  // errors.
  struct Case {
    const char* name;
    int top, archive, months;
  } const cases[] = {{"empty site", 0, 0, 0}, {"one article", 1, 1, 1}, {"uneven days", 37, 13, 2},
                     {"more articles than days", 1000, 400, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SiteOptions options = Options();
    options.topArticles = c.top;
    options.archiveArticles = c.archive;
    options.months = c.months;
    const CSiteGenerator site(options);
    EXPECT_EQ(site.TopArticles().size(), static_cast<size_t>(c.top));
    ExpectPageHolds(site.TopPage(), site.TopArticles());
    ASSERT_EQ(site.ArchiveMonths().size(), static_cast<size_t>(c.months));
    for (const SiteMonth month : site.ArchiveMonths()) {
      ExpectPageHolds(*site.ArchivePage(month.year, month.month), site.ArchiveArticles(month.year, month.month));
    }
  }
}

// Large sites are built for benchmarks: every article of a 100,000-article page is on it.
TEST(SiteGeneratorTest, OneHundredThousandArticlePageHoldsThemAll) {
  SiteOptions options = Options();
  options.topArticles = 100000;
  const CSiteGenerator site(options);
  ExpectPageHolds(site.TopPage(), site.TopArticles());
}

TEST(SiteGeneratorTest, HeadingsAreOneDayEachNewestFirstInTheMonthAfterTheLastArchive) {
  const CSiteGenerator site(Options());
  EXPECT_EQ(site.TopMonth(), (SiteMonth{2026, 12}));
  std::vector<std::string> keys;
  for (const SiteArticle& article : site.TopArticles()) {
    // Only neighbours are merged. A day that came back further down would be added a second time
    // and then fail the descending order check.
    if (keys.empty() || keys.back() != article.dateKey) keys.push_back(article.dateKey);
  }
  ASSERT_GT(keys.size(), 3u);
  std::set<std::string> days;
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].substr(0, 7), "202612-");
    days.insert(keys[i].substr(7, 2));
    if (i > 0) {
      // Comparing the keys as text gives date order within the month because the day has two
      // digits: "09" sorts before "10".
      EXPECT_GT(keys[i - 1], keys[i]);
    }
  }
  // The set drops duplicates, so equal sizes mean that no two headings name the same day.
  EXPECT_EQ(days.size(), keys.size());
}

TEST(SiteGeneratorTest, TitlesAndSourcesMixJapaneseAndAsciiWithRepeatsAndLineBreaks) {
  const CSiteGenerator site(Options());
  std::vector<SiteArticle> all = site.TopArticles();
  for (const SiteMonth month : site.ArchiveMonths()) {
    for (SiteArticle& article : site.ArchiveArticles(month.year, month.month)) all.push_back(std::move(article));
  }
  std::set<int> ids;
  std::set<std::string> topTitles, archiveTitles;
  bool japanese = false, capitals = false, lineBreak = false, repeatedOnTop = false;
  for (size_t i = 0; i < all.size(); ++i) {
    const SiteArticle& article = all[i];
    // The set spans the top page and all archive months, so an id may not return on another page
    // either.
    EXPECT_TRUE(ids.insert(article.id).second) << "id " << article.id << " twice";
    EXPECT_EQ(article.url, std::string(kBase) + "articles/" + std::to_string(article.id) + ".html");
    // These three bytes are the UTF-8 form of the replacement character, which stands for bytes
    // that could not be converted.
    EXPECT_EQ(Cp932ToUtf8(article.title).find("\xEF\xBF\xBD"), std::string::npos) << "not code page 932";
    // The cast matters where char is signed: a lead byte such as 0x81 would otherwise be negative.
    // The flags gather over all articles, so one match is enough.
    japanese |= IsCp932LeadByte(static_cast<unsigned char>(article.title[0]));
    capitals |= article.title[0] >= 'A' && article.title[0] <= 'Z';
    lineBreak |= article.title.find("<br>") != std::string::npos;
    // The top articles were put into the list first, so the position tells the page: with 60 of
    // them, 0 to 59 are on top.
    const bool onTop = i < site.TopArticles().size();
    if (onTop) repeatedOnTop |= !topTitles.insert(article.title).second;
    if (!onTop) archiveTitles.insert(article.title);
  }
  EXPECT_TRUE(japanese);
  EXPECT_TRUE(capitals);
  EXPECT_TRUE(lineBreak);
  EXPECT_TRUE(repeatedOnTop);
  const bool repeatedAcrossPages = std::any_of(topTitles.begin(), topTitles.end(),
                                               [&](const std::string& t) { return archiveTitles.count(t) > 0; });
  EXPECT_TRUE(repeatedAcrossPages);

  const std::vector<std::string>& sources = site.SourceNames();
  EXPECT_GE(sources.size(), 6u);
  EXPECT_TRUE(std::any_of(sources.begin(), sources.end(),
                          [](const std::string& s) { return IsCp932LeadByte(static_cast<unsigned char>(s[0])); }));
  EXPECT_TRUE(std::any_of(sources.begin(), sources.end(), [](const std::string& s) { return static_cast<unsigned char>(s[0]) < 0x80; }));
}

TEST(SiteGeneratorTest, SameSeedSamePagesOtherSeedOtherPages) {
  // The two generators with seed 5 are separate objects, so equal pages must come from the seed
  // and not from something kept inside one object.
  const CSiteGenerator first(Options(5)), second(Options(5)), other(Options(6));
  EXPECT_EQ(first.TopPage(), second.TopPage());
  EXPECT_EQ(first.ArchivePage(2025, 3), second.ArchivePage(2025, 3));
  EXPECT_EQ(first.InfoDat("x"), second.InfoDat("x"));
  EXPECT_NE(first.TopPage(), other.TopPage());
}

// The count runs backwards and includes the last month: three months ending in January 2026 begin
// in November 2025. Months before 2000 are dropped, not replaced, so four months ending in
// February 2000 leave two.
TEST(SiteGeneratorTest, ArchiveMonthsEndWithTheLastMonthAndSkipYearsBefore2000) {
  struct Case {
    const char* name;
    int lastYear, lastMonth, months;
    std::vector<SiteMonth> archive;
    SiteMonth top;
  } const cases[] = {
      {"across a new year", 2026, 1, 3, {{2025, 11}, {2025, 12}, {2026, 1}}, {2026, 2}},
      {"top page in the next year", 2026, 12, 1, {{2026, 12}}, {2027, 1}},
      {"no archive", 2026, 11, 0, {}, {2026, 12}},
      {"before 2000 left out", 2000, 2, 4, {{2000, 1}, {2000, 2}}, {2000, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SiteOptions options = Options();
    options.lastYear = c.lastYear;
    options.lastMonth = c.lastMonth;
    options.months = c.months;
    const CSiteGenerator site(options);
    EXPECT_EQ(site.ArchiveMonths(), c.archive);
    EXPECT_EQ(site.TopMonth(), c.top);
    for (const SiteMonth month : c.archive) EXPECT_TRUE(site.ArchivePage(month.year, month.month).has_value());
    // The top page's month has no archive page yet, and asking for it gives no value and an empty
    // list.
    EXPECT_FALSE(site.ArchivePage(c.top.year, c.top.month).has_value());
    EXPECT_TRUE(site.ArchiveArticles(c.top.year, c.top.month).empty());
  }
}

TEST(SiteGeneratorTest, ArchiveFileNamesUseTwoDigitYearAndMonth) {
  struct Case {
    SiteMonth month;
    const char* name;
  } const cases[] = {{{2002, 5}, "sa0205.html"}, {{2026, 11}, "sa2611.html"}, {{2000, 1}, "sa0001.html"},
                     {{2010, 10}, "sa1010.html"}};
  for (const Case& c : cases) EXPECT_EQ(CSiteGenerator::ArchiveFileName(c.month), c.name);
}

TEST(SiteGeneratorTest, CrLfTopPageDiffersOnlyInLineEnds) {
  const CSiteGenerator site(Options());
  const std::string lf = site.TopPage();
  const std::string crlf = site.TopPage(CSiteGenerator::LineEnds::CrLf);
  std::string expected;
  for (char c : lf) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(crlf, expected);
  // Without this check a carriage return already in the plain page would pass, as the expected
  // text would carry it along.
  EXPECT_EQ(lf.find('\r'), std::string::npos);
}

TEST(SiteGeneratorTest, ArticlePagesHaveTheirOwnTitleExceptEverySeventh) {
  const CSiteGenerator site(Options());
  // 7, 14 and 721, which is 7 times 103, have no title of their own, while 1, 2 and 780 do.
  for (int id : {1, 2, 7, 14, 721, 780}) {
    SCOPED_TRACE(id);
    const std::optional<std::string> page = site.ArticlePage(id);
    ASSERT_TRUE(page.has_value());
    const std::optional<std::string> title = site.ArticlePageTitle(id);
    EXPECT_EQ(title.has_value(), id % 7 != 0);
    EXPECT_EQ(page->find("<title>") != std::string::npos, title.has_value());
    if (title) {
      EXPECT_NE(page->find("<title>" + *title + "</title>"), std::string::npos);
    }
    // The article's title is in the page's heading for every id tried, including those without a
    // title element.
    EXPECT_NE(page->find("<h1>" + site.FindArticle(id)->title + "</h1>"), std::string::npos);
  }
  EXPECT_FALSE(site.ArticlePage(0).has_value());
  // 780 is the last id with the default options, so 0 and 781 lie just outside both ends.
  EXPECT_FALSE(site.ArticlePage(781).has_value());
}

TEST(SiteGeneratorTest, StartPageLinksArticlesOneInANewWindowAndPostsAForm) {
  const CSiteGenerator site(Options());
  const std::string page = site.StartPage();
  EXPECT_NE(page.find("<title>Orvantis demo</title>"), std::string::npos);
  const std::vector<SiteArticle> links = site.StartPageArticles();
  ASSERT_GE(links.size(), 2u);
  for (const SiteArticle& article : links) {
    // These links start at the root and leave out the site address, unlike the article addresses
    // on the index pages.
    EXPECT_NE(page.find("href=\"/articles/" + std::to_string(article.id) + ".html\""), std::string::npos);
  }
  EXPECT_NE(page.find("href=\"/articles/" + std::to_string(links.back().id) + ".html\" target=\"_blank\""),
            std::string::npos);
  // The first and last match are the same, so the attribute occurs once, and the check above
  // places it on the last link.
  EXPECT_EQ(page.find("target="), page.rfind("target="));
  EXPECT_NE(page.find("href=\"/headers\""), std::string::npos);
  EXPECT_NE(page.find("<form method=\"POST\" action=\"/form\">"), std::string::npos);
}

TEST(SiteGeneratorTest, InfoDatIsAStampThenAnOutlineWithLinks) {
  const CSiteGenerator site(Options());
  const std::string stamp = Utf8ToCp932("2027/01/01 版");
  const std::string info = site.InfoDat(stamp);
  const std::vector<std::string_view> lines = Lines(info);
  // The lines at 0 and 1 are read below, so a shorter text must stop the test first.
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[0], stamp);
  EXPECT_EQ(lines[1][0], '@');
  int links = 0;
  // Starts at 1 to pass over the stamp, which does not follow the outline's rule for first
  // characters.
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    EXPECT_TRUE(line.empty() || line[0] == '@' || line[0] == '*' || line[0] == '+') << line;
    const size_t open = line.find('(');
    if (open == std::string_view::npos) continue;
    ++links;
    EXPECT_TRUE(line.substr(open + 1).starts_with(kBase)) << line;
    EXPECT_EQ(line.back(), ')') << line;
  }
  EXPECT_GE(links, 3);
}

TEST(SiteGeneratorTest, HelperPagesEscapeWhatTheyEcho) {
  const CSiteGenerator site(Options());
  // The value holds all four characters to be escaped. Each must be replaced once: escaping the
  // ampersand last would also change those of the other replacements, and the expected text would
  // not be found.
  const std::string headers = site.HeadersPage({{"User-Agent", "a<b>&\"c\""}});
  EXPECT_NE(headers.find("<title>Request headers</title>"), std::string::npos);
  EXPECT_NE(headers.find("User-Agent: a&lt;b&gt;&amp;&quot;c&quot;\n"), std::string::npos);
  const std::string form = site.FormResultPage({{"name", "<x>"}});
  EXPECT_NE(form.find("name=&lt;x&gt;\n"), std::string::npos);
  const std::string error = site.ErrorPage(503, "Service Unavailable");
  EXPECT_NE(error.find("<title>503 Service Unavailable</title>"), std::string::npos);
  // An error page passed to an index reader must yield no articles. Its layout errors are not
  // looked at.
  EXPECT_TRUE(ReadIndexPage(error).articles.empty());
}

TEST(SiteGeneratorTest, BigPagesHaveTheExactSizeAndTheIndexLayout) {
  const CSiteGenerator site(Options());
  for (size_t bytes : {size_t{0}, size_t{10}, size_t{5000}, size_t{1} << 20}) {
    SCOPED_TRACE(bytes);
    const std::string page = site.BigPage(bytes);
    ASSERT_EQ(page.size(), bytes);
    // The two smallest sizes are checked for length only, as 0 or 10 bytes cannot hold an entry.
    if (bytes < 5000) continue;
    // The page is cut anywhere: read it up to its last complete entry.
    const std::string whole = page.substr(0, page.rfind("<br><br>\n") + 9);
    const ReadPage read = ReadIndexPage(whole);
    EXPECT_TRUE(read.errors.empty()) << read.errors.front();
    // Requires entries to average under 200 bytes: 5000 bytes must give at least 26 articles, and
    // 1048576 bytes at least 5243.
    EXPECT_GT(read.articles.size(), bytes / 200);
    std::set<std::string> titles;
    // No title may repeat on a big page, whereas the ordinary top page is required to have
    // repeats.
    for (const SiteArticle& article : read.articles) EXPECT_TRUE(titles.insert(article.title).second);
  }
}

}  // namespace
}  // namespace marvik::site
