/*
 * Checks how the index store turns pages and single articles into a numbered list with look-up by
 * title. Hand-made pages are written to a data folder, analysed from there and compared article by
 * article, while a recording notifier collects the messages. Titles double as look-up keys, so
 * much of the code is about repeated titles, checked against a slow model of the same rule. Loads
 * append to what the store holds, so a test that needs fresh numbering clears it first. The last
 * test reads the store from a second thread while pages are being added.
 */
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/notifier.h"
#include "tests/index/recordingnotifier.h"
#include "tests/support/indexpage.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace {

using marvik::test::CRecordingNotifier;
using marvik::test::CScopedDataDir;

using marvik::test::indexpage::Heading;
using marvik::test::indexpage::Source;
using marvik::test::indexpage::Title;
using marvik::test::indexpage::Url;
const std::string& kFw = marvik::test::indexpage::kFullWidthSpace;

// The texts as stored, not as written in the page: the title "First Story" is expected as "first
// story".
struct Expected {
  std::string date, source, title, url;
};

// No article and an empty text both give "", so callers that must tell them apart check the
// article first.
std::string Field(const std::optional<CArticle>& article, int (CArticle::*getter)(std::string&) const) {
  std::string value;
  if (article) ((*article).*getter)(value);
  return value;
}

// A failed ASSERT leaves only this helper; the calling test goes on with its next case.
void ExpectArticles(CIndexStore& store, const std::vector<Expected>& expected) {
  ASSERT_EQ(store.GetCount(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("article " + std::to_string(i));
    const std::optional<CArticle> article = store.GetArticle(static_cast<int>(i));
    ASSERT_TRUE(article);
    EXPECT_EQ(Field(article, &CArticle::GetDate), expected[i].date);
    EXPECT_EQ(Field(article, &CArticle::GetSource), expected[i].source);
    EXPECT_EQ(Field(article, &CArticle::GetTitle), expected[i].title);
    EXPECT_EQ(Field(article, &CArticle::GetUrl), expected[i].url);
  }
}

// The store is declared last and so destroyed first, while the folder and the notifier still
// exist. TearDown unhooks the notifier before the fixture's members go, so the global pointer
// never outlives it.
class IndexStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { marvik::SetNotifier(&m_notifier); }
  void TearDown() override { marvik::SetNotifier(nullptr); }

  // Writes `page` as a local copy and analyses it.
  int Analyse(const std::string& page) {
    const std::string path = m_data.File("page.zel");
    marvik::test::WriteFileBytes(path, page);
    return m_store.AnalyseFile(path);
  }

  CScopedDataDir m_data;
  CRecordingNotifier m_notifier;
  CIndexStore m_store;
};

TEST_F(IndexStoreTest, LinesBecomeArticlesInPageOrder) {
  const struct {
    const char* name;
    std::string page;
    std::vector<Expected> articles;
  } cases[] = {
      {"heading and source serve every article until replaced",
       Heading("200205-221504") + Source("Site A") + Title("First Story") + Url("http://a/1") +
           Title("Second Story") + Url("http://a/2") + Source("Site B") + Title("Third") + Url("http://b/3"),
       {{"200205-221504", "Site A", "first story", "http://a/1"},
        {"200205-221504", "Site A", "second story", "http://a/2"},
        {"200205-221504", "Site B", "third", "http://b/3"}}},
      {"URL lines before any heading have no date",
       Source("S") + Title("T") + Url("http://a/1"),
       {{"", "S", "t", "http://a/1"}}},
      {"two URL lines after one title: the second has no title",
       Heading("200205-221504") + Title("Only") + Url("http://a/1") + Url("http://a/2"),
       {{"200205-221504", "", "only", "http://a/1"}, {"200205-221504", "", "", "http://a/2"}}},
      {"a title after a URL line belongs to the next article",
       Url("http://a/1") + Title("Next") + Url("http://a/2"),
       {{"", "", "", "http://a/1"}, {"", "", "next", "http://a/2"}}},
      {"an empty line is a source line and clears the source",
       Source("S") + "\n" + Title("T") + Url("http://a/1"),
       {{"", "", "t", "http://a/1"}}},
      {"CR LF stored as CR CR LF still reads as lines",
       "<a name=1><h1>200205-221504</h1>\r\r\n<a href=\"x\" class=\"s\">S</a><br>\r\r\n" + kFw + "T<br>\r\r\n" +
           "<a href=\"http://a/1\">http://a/1</a><br><br>\r\r\n",
       {{"200205-221504", "S", "t", "http://a/1"}}},
      {"a last line without LF is read",
       Title("T") + "<a href=\"http://a/1\">http://a/1</a><br><br>",
       {{"", "", "t", "http://a/1"}}},
      {"a page without URL lines adds nothing",
       "<html>\n" + Heading("200205-221504") + Source("S") + Title("T") + "</html>\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Analysis appends, and titles must start afresh too: several cases use the title "T", which
    // would otherwise be stored as "t0" the second time.
    m_store.Clear();
    EXPECT_EQ(Analyse(c.page), 0);
    ExpectArticles(m_store, c.articles);
  }
  EXPECT_TRUE(m_notifier.Messages().empty());
}

// A key made by appending blocks later titles as well. The second "a" takes "a0", so a real "a0"
// becomes "a00", and the next "a" finds all three taken and becomes "a000".
TEST_F(IndexStoreTest, RepeatedTitlesGetZerosAppended) {
  const struct {
    const char* title;
    const char* key;
  } sequence[] = {
      {"a", "a"}, {"a", "a0"}, {"a0", "a00"}, {"a", "a000"}, {"", ""}, {"", "0"}, {"b", "b"}, {"", "00"},
      {"0", "000"},
  };
  for (const auto& step : sequence) m_store.AddArticle("", "", step.title, "http://u/");
  for (size_t i = 0; i < std::size(sequence); ++i) {
    SCOPED_TRACE(sequence[i].key);
    EXPECT_EQ(Field(m_store.GetArticle(static_cast<int>(i)), &CArticle::GetTitle), sequence[i].key);
    EXPECT_EQ(m_store.FindIndex(sequence[i].key), static_cast<int>(i));
  }
  EXPECT_EQ(m_store.FindIndex("c"), -1);
  EXPECT_EQ(m_store.FindIndex("A"), -1);  // exact, case-sensitive
}

// Article i gets i zeros, so the last key is 9999 zeros long. Trying every shorter key afresh for
// each article would take about 50 million look-ups.
TEST_F(IndexStoreTest, ManyArticlesWithOneTitleStayUnique) {
  constexpr int kCount = 10000;
  for (int i = 0; i < kCount; ++i) m_store.AddArticle("", "", "", "http://u/" + std::to_string(i));
  ASSERT_EQ(m_store.GetCount(), kCount);
  EXPECT_EQ(m_store.FindIndex(""), 0);
  EXPECT_EQ(m_store.FindIndex(std::string(kCount - 1, '0')), kCount - 1);
  EXPECT_EQ(Field(m_store.GetArticle(kCount - 1), &CArticle::GetUrl), "http://u/" + std::to_string(kCount - 1));
}

// Titles made unique the plain way: each gets the fewest "0"s that give a title not stored yet.
class CPlainTitles {
 public:
  std::string Add(const std::string& title) {
    std::string key = title;
    while (m_taken.count(key) != 0) key.push_back('0');
    m_taken.insert(key);
    return key;
  }
  bool Has(const std::string& key) const { return m_taken.count(key) != 0; }

 private:
  std::set<std::string> m_taken;
};

// Adds articles with titles from a small set, heavy with "0"s and repeats (more repeated titles
// than the store's first table of repeats holds, and more articles than one block of its list),
// in pages read from files, in lists made by hand without their hashes and one at a time; and
// checks every stored title, look-up and walk against the plain rule.
void AddTitlesLikeThePlainRule(CIndexStore& store, const CScopedDataDir& data, unsigned seed, int count) {
  // Stems that collide once zeros are added: "a" with two, "a0" with one and "a00" with none are
  // all the title "a00". The numbered titles collide too, as "t1" with one zero is "t10". All are
  // lower case, so the lower-casing seen in page analysis cannot make the three ways of adding
  // differ.
  static const char* const kStems[] = {"", "0", "00", "a", "a0", "a00", "0a", "b", "b0000"};
  // A fixed seed gives the same titles on each run, so a failure can be repeated.
  std::mt19937 random(seed);
  const auto title = [&] {
    std::string text = random() % 3 == 0 ? "t" + std::to_string(random() % 100) : kStems[random() % std::size(kStems)];
    return text + std::string(random() % 3, '0');
  };
  CPlainTitles plain;
  std::vector<std::string> keys;
  // Batches hold 1 to 400 titles, so the total may pass the count by up to 399.
  while (static_cast<int>(keys.size()) < count) {
    const int size = 1 + static_cast<int>(random() % 400);
    std::vector<std::string> titles;
    for (int i = 0; i < size; ++i) titles.push_back(title());
    switch (random() % 3) {
      case 0: {
        std::string page;
        for (const std::string& text : titles) page += Title(text) + Url("http://a/" + text);
        marvik::test::WriteFileBytes(data.File("page.zel"), page);
        ASSERT_EQ(store.AnalyseFile(data.File("page.zel")), 0);
        break;
      }
      case 1: {
        CIndexStore::PageLoad load;
        for (const std::string& text : titles) load.articles.emplace_back().SetTexts("", "", text, "http://a/" + text);
        store.AddPage(std::move(load));
        break;
      }
      default:
        for (const std::string& text : titles) store.AddArticle("", "", text, "http://a/" + text);
    }
    // The model takes the same titles in the same order, which makes keys[i] the expected title of
    // article i. This holds only if the store was empty at the start.
    for (const std::string& text : titles) keys.push_back(plain.Add(text));
    // Runs when a batch leaves 4097 to 4495 titles. Both callers ask for at least 5000, so more
    // articles always follow the cut.
    if (keys.size() > 4096 && keys.size() < 4096 + 400) store.ShrinkToFit();  // a cut last block grows again
  }
  ASSERT_EQ(store.GetCount(), static_cast<int>(keys.size()));
  std::vector<std::string> walked;
  store.ForEachArticle(0, [&](int, const CArticle& article) { walked.emplace_back(article.Title()); });
  EXPECT_EQ(walked, keys);
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    ASSERT_EQ(store.FindIndex(keys[i]), static_cast<int>(i));
    const std::string url = store.FindUrl(keys[i]);
    EXPECT_TRUE(keys[i].starts_with(url.substr(std::string("http://a/").size())));
    // A key one zero longer is the nearest miss, and must not be found unless the model stored it
    // too.
    if (!plain.Has(keys[i] + "0")) {
      EXPECT_EQ(store.FindIndex(keys[i] + "0"), -1);
    }
  }
}

TEST_F(IndexStoreTest, TitlesAreMadeUniqueAsThePlainRuleDoesInEveryWayOfAdding) {
  AddTitlesLikeThePlainRule(m_store, m_data, 1, 6000);
  // A fatal failure in the helper does not end this test by itself.
  if (HasFatalFailure()) return;
  // A cleared store keeps its blocks for the next load, and its titles start afresh.
  m_store.Clear();
  AddTitlesLikeThePlainRule(m_store, m_data, 2, 5000);
  EXPECT_TRUE(m_notifier.Messages().empty());
}

// A negative index means the first article, but only if there is one; an index at or past the
// count gives nothing.
TEST_F(IndexStoreTest, GetArticleBounds) {
  EXPECT_FALSE(m_store.GetArticle(0));
  EXPECT_FALSE(m_store.GetArticle(-1));
  m_store.AddArticle("", "", "first", "http://u/1");
  m_store.AddArticle("", "", "second", "http://u/2");
  EXPECT_EQ(Field(m_store.GetArticle(-5), &CArticle::GetTitle), "first");
  EXPECT_EQ(Field(m_store.GetArticle(1), &CArticle::GetTitle), "second");
  EXPECT_FALSE(m_store.GetArticle(2));
  EXPECT_FALSE(m_store.GetArticle(1000));
}

TEST_F(IndexStoreTest, ClearEmptiesArticlesAndTitles) {
  m_store.AddArticle("", "", "t", "http://u/");
  // The repeat leaves "t" and "t0" behind; if either outlived Clear, the title added last could
  // not be plain "t" or the look-up would still find it.
  m_store.AddArticle("", "", "t", "http://u/");
  m_store.Clear();
  EXPECT_EQ(m_store.GetCount(), 0);
  EXPECT_EQ(m_store.FindIndex("t"), -1);
  m_store.AddArticle("", "", "t", "http://u/");
  EXPECT_EQ(Field(m_store.GetArticle(0), &CArticle::GetTitle), "t");  // no "0": titles start afresh
}

TEST_F(IndexStoreTest, MissingLocalCopyFailsAnalysis) {
  EXPECT_EQ(m_store.AnalyseFile(m_data.File("missing.zel")), -1);
  m_store.Refresh(CIndexStore::kAnalyseOnly, m_data.File("missing.zel"), "");
  // The list covers both calls above, so the failure is announced once in all.
  EXPECT_EQ(m_notifier.Messages(), std::vector<std::string>{"解析に失敗しました。"});
  EXPECT_EQ(m_store.GetCount(), 0);
}

// The reader takes the newest article and looks its title up at once, so an article counted before
// its title can be found would show as a wrong index.
TEST_F(IndexStoreTest, ReadersNeverSeeAHalfAddedArticle) {
  std::string page;
  for (int i = 0; i < 2000; ++i) page += Title("T") + Url("http://a/" + std::to_string(i));
  marvik::test::WriteFileBytes(m_data.File("page.zel"), page);

  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      const int count = m_store.GetCount();
      if (count > 0) {
        // Articles are only appended here, so this index stays valid however many the other thread
        // adds after the count was read. Unique titles make the look-up lead back to exactly this
        // article.
        const std::optional<CArticle> last = m_store.GetArticle(count - 1);
        ASSERT_TRUE(last);
        EXPECT_EQ(m_store.FindIndex(Field(last, &CArticle::GetTitle)), count - 1);
      }
    }
  });
  for (int round = 0; round < 5; ++round) m_store.AnalyseFile(m_data.File("page.zel"));
  // Must come before the join, since the reader loops until it sees the flag.
  done = true;
  reader.join();
  // Five rounds of 2000 articles, none lost or replaced.
  EXPECT_EQ(m_store.GetCount(), 10000);
}

}  // namespace
