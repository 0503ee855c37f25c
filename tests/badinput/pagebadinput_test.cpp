// Index pages that are not what the classifier expects, analysed by the store from real files:
// each gives a defined result, and the local copy is only ever read.
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "tests/support/indexpage.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marvik::test::CScopedDataDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

using marvik::test::indexpage::Heading;
using marvik::test::indexpage::Source;
using marvik::test::indexpage::Title;
using marvik::test::indexpage::Url;
// Opens the title lines that two cases spell out by hand, to put a NUL or a lead byte ahead of the
// <br>.
const std::string& kFw = marvik::test::indexpage::kFullWidthSpace;
constexpr size_t kTenMegabytes = 10 * 1024 * 1024;
constexpr size_t kMaxText = 1023;  // the longest text the engine hands back

// One well-formed entry, found whatever came before it.
std::string Entry() { return Heading("200205-221504") + Source("Site") + Title("Story") + Url("http://a/1"); }

// The standard fixes the output of mt19937 for a given seed, so each seed gives the same bytes on
// every run and the expected articles of the garbage cases stay valid. A new seed or size makes a
// different page, which may need other expectations.
std::string Garbage(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

// The search resumes behind the inserted text. With "\n" replaced by "\r\n", a hit at 5 continues
// at 7; resuming at 5 would find the inserted "\n" at 6 again and never end. `from` must not be
// empty, since an empty string matches at every position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

struct Found {
  std::string title, url;
  bool operator==(const Found&) const = default;
};

// googletest prints a mismatch through this operator. The URL is shortened to 60 bytes, but its
// full size is still shown, so a wrong cut at 1023 bytes can be recognised.
std::ostream& operator<<(std::ostream& out, const Found& found) {
  return out << "{title \"" << found.title << "\" (" << found.title.size() << " bytes), url \""
             << found.url.substr(0, 60) << "\" (" << found.url.size() << " bytes)}";
}

struct PageCase {
  const char* name;
  std::string page;
  std::vector<Found> articles;  // title and URL of every article, in order
};

// Expected titles are in lower case although the pages say "Story" and "T". A NUL is added as
// std::string(1, '\0') because a plain literal turned into a std::string ends at its first NUL.
std::vector<PageCase> PageCases() {
  const std::string longUrl = "http://a/" + std::string(kTenMegabytes, 'x');
  const std::string longTitle(100'000, 't');
  return {
      {"empty file", "", {}},
      {"10 MB line of text without a line end", std::string(kTenMegabytes, 'a'), {}},
      {"10 MB line of NUL bytes", std::string(kTenMegabytes, '\0'), {}},
      {"a million empty lines", std::string(1'000'000, '\n'), {}},
      {"a URL of 10 MB is cut to the engine's 1023 bytes", Url(longUrl), {{"", longUrl.substr(0, kMaxText)}}},
      {"a title of 100 KB is cut to 1023 bytes", Title(longTitle) + Url("http://a/1"),
       {{longTitle.substr(0, kMaxText), "http://a/1"}}},
      {"binary garbage, then a page", Garbage(1'000'000, 1) + "\n" + Entry(), {{"story", "http://a/1"}}},
      {"binary garbage only", Garbage(1'000'000, 2), {}},
      {"only headings", [] {
         // i % 60 + 10 runs from 10 to 69, always two digits, so each heading keeps the
         // 13-character form of "200205-221504".
         std::string page;
         for (int i = 0; i < 10'000; ++i) page += Heading("200205-2215" + std::to_string(i % 60 + 10));
         return page;
       }(),
       {}},
      {"NUL in a URL line after the URL", Title("T") + "<a href=\"http://a/1\">http://a/1</a>" + std::string(1, '\0') +
                                              "junk<br><br>\n",
       {{"t", "http://a/1"}}},
      {"NUL at the start of a URL line", Title("T") + std::string(1, '\0') + Url("http://a/1"), {}},
      {"NUL inside a title", kFw + "ab" + std::string(1, '\0') + "cd<br>\n" + Url("http://a/1"), {{"ab", "http://a/1"}}},
      {"lead byte before a title's <br> takes its '<': the tag stays in the title",
       kFw + "story\x81<br>\n" + Url("http://a/1"), {{"story\x81<br>", "http://a/1"}}},
      {"lead byte at the end of the file", Entry() + "\x81", {{"story", "http://a/1"}}},
      {"lead byte after the tags of a URL line joins the URL", "<a href=\"http://a/1\">http://a/1</a><br><br>\x81\n",
       {{"", "http://a/1\x81"}}},
      {"bytes that are no Shift-JIS characters pass into the title", Title("\x40\x7f\x81\x7f\xfd\xfe\xff") + Url("http://a/1"),
       {{"\x40\x7f\x81\x7f\xfd\xfe\xff", "http://a/1"}}},
      {"half of a double-byte character cut off by the end of the file",
       Entry() + Title("\x83\x5c\x95") , {{"story", "http://a/1"}}},
      {"CR LF line ends", Replace(Entry(), "\n", "\r\n"), {{"story", "http://a/1"}}},
      {"CR LF stored in text mode (CR CR LF)", Replace(Entry(), "\n", "\r\r\n"), {{"story", "http://a/1"}}},
      {"LF and CR LF mixed", Replace(Heading("200205-221504") + Source("Site"), "\n", "\r\n") + Title("Story") +
                                 Replace(Url("http://a/1"), "\n", "\r\n"),
       {{"story", "http://a/1"}}},
      {"lone CR line ends make one line", Replace(Entry(), "\n", "\r"), {}},
      {"no line end after the URL line", Heading("200205-221504") + Title("T") +
                                             "<a href=\"http://a/1\">http://a/1</a><br><br>",
       {{"t", "http://a/1"}}},
  };
}

// The time is kept with its nanoseconds, so that rewriting the same bytes shows up too, even
// within one second.
struct FileState {
  std::string bytes;
  struct timespec modified {};
};

FileState StateOf(const std::string& path) {
  FileState state{ReadFileBytes(path)};
  struct stat st {};
  ::stat(path.c_str(), &st);
  state.modified = st.st_mtim;
  return state;
}

// The iterator's order is unspecified; sort the names before expecting more than one.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(PageBadInputTest, EveryPageGivesADefinedResultAndStaysAsItWas) {
  CScopedDataDir data;
  const std::string path = data.File("_orvantis_.zel");
  for (const PageCase& c : PageCases()) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileBytes(path, c.page));
    // Taken after the write and before the analysis, so a difference later can only arise in
    // between.
    const FileState before = StateOf(path);
    CIndexStore store;
    // 0 is expected even for an empty page or pure garbage: the result says that the file could be
    // read, not that it held articles.
    EXPECT_EQ(store.AnalyseFile(path), 0);
    std::vector<Found> found;
    for (int i = 0; i < store.GetCount(); ++i) {
      Found article;
      // Dereferenced without a check: i is below GetCount() and no other thread touches this
      // store.
      store.GetArticle(i)->GetTitle(article.title);
      store.GetArticle(i)->GetUrl(article.url);
      found.push_back(article);
    }
    EXPECT_EQ(found, c.articles);
    const FileState after = StateOf(path);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two contents of up to 10 MB.
    EXPECT_TRUE(after.bytes == before.bytes) << "the local copy was changed";
    EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
    EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
    // Also fails when the analysis leaves a second file beside the copy.
    EXPECT_EQ(Names(data.Path()), std::vector<std::string>{"_orvantis_.zel"});
  }
}

// Something that is not a readable file where the local copy should be.
TEST(PageBadInputTest, APathThatIsNoFileCannotBeAnalysed) {
  CScopedDataDir data;
  // POSIX lets a directory be opened read-only and fails only the read, so a successful open alone
  // does not prove that there is a file.
  fs::create_directory(data.File("folder.zel"));
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"missing file", data.File("missing.zel")},
      {"a folder", data.File("folder.zel")},
      {"empty path", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each path, so the count of 0 cannot depend on the case before.
    CIndexStore store;
    EXPECT_EQ(store.AnalyseFile(c.path), -1);
    EXPECT_EQ(store.GetCount(), 0);
  }
}

}  // namespace
