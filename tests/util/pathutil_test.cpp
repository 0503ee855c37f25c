/*
 * Checks how a path string is split into directory, file name and extension, and how quotes are
 * removed from it. Each table row feeds one path to four calls, and its parts fit together:
 * directory plus file name gives the path back, and so does the path without extension plus the
 * extension. A new row should keep to that.
 */
#include "marvik/util/pathutil.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
struct SplitCase {
  const char* name;
  const char* path;
  const char* directory;
  const char* fileName;
  const char* extension;
  const char* withoutExtension;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of SplitCase; it makes
// messages show the path instead of raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class PathSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(PathSplitTest, SplitsIntoDirectoryNameAndExtension) {
  const SplitCase& c = GetParam();
  const CPathUtil util;
  EXPECT_EQ(util.GetDirectory(c.path), c.directory);
  EXPECT_EQ(util.GetFileName(c.path), c.fileName);
  // In "/my.dir/file" the only dot comes before the last "/", so the extension is empty. In
  // "/home/.profile" the whole name counts as extension, and removing it leaves "/home/".
  EXPECT_EQ(util.GetExtension(c.path), c.extension);
  EXPECT_EQ(util.RemoveExtension(c.path), c.withoutExtension);
}

// Directory keeps its trailing "/", extension keeps its dot, and only the last "." of the file
// name counts.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathSplitTest,
    testing::Values(
        SplitCase{"ProgramInDir", "/dir/prog", "/dir/", "prog", "", "/dir/prog"},
        SplitCase{"SimpleExtension", "/a/b.txt", "/a/", "b.txt", ".txt", "/a/b"},
        SplitCase{"TwoDots", "a.b.c", "", "a.b.c", ".c", "a.b"},
        SplitCase{"NoDot", "/x/name", "/x/", "name", "", "/x/name"},
        SplitCase{"DotInDirectoryOnly", "/my.dir/file", "/my.dir/", "file", "", "/my.dir/file"},
        SplitCase{"DotsInDirectoryAndName", "/v1.2/sub.d/data.ini", "/v1.2/sub.d/", "data.ini", ".ini",
                  "/v1.2/sub.d/data"},
        SplitCase{"TrailingSlash", "/dir/sub/", "/dir/sub/", "", "", "/dir/sub/"},
        SplitCase{"RootOnly", "/", "/", "", "", "/"},
        SplitCase{"Empty", "", "", "", "", ""},
        SplitCase{"TrailingDot", "/a/b.", "/a/", "b.", ".", "/a/b"},
        SplitCase{"LeadingDotName", "/home/.profile", "/home/", ".profile", ".profile", "/home/"},
        SplitCase{"RelativeCacheName", "_index_sa0205.html.zel", "", "_index_sa0205.html.zel", ".zel",
                  "_index_sa0205.html"},
        // Code page 932 bytes ("表示" and "ソフト"): 0x5C ("\") as a second byte is no separator.
        SplitCase{"Cp932Bytes", "/\x95\x5C\x8E\xA6/\x83\x5C\x83\x74\x83\x67.txt", "/\x95\x5C\x8E\xA6/",
                  "\x83\x5C\x83\x74\x83\x67.txt", ".txt", "/\x95\x5C\x8E\xA6/\x83\x5C\x83\x74\x83\x67"}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(PathUtilTest, DirectoryOfProgramTakesAFileNameDirectly) {
  const CPathUtil util;
  // Works without adding a separator because the directory keeps its "/".
  EXPECT_EQ(util.GetDirectory("/opt/marvik/bin/marvik") + "data.ini", "/opt/marvik/bin/data.ini");
}

TEST(PathUtilTest, RemoveQuotesDropsEveryDoubleQuote) {
  const CPathUtil util;
  EXPECT_EQ(util.RemoveQuotes("\"/home/user/a b.html\""), "/home/user/a b.html");
  // Inner quotes go as well, not just an enclosing pair.
  EXPECT_EQ(util.RemoveQuotes("a\"b\"\"c\""), "abc");
  EXPECT_EQ(util.RemoveQuotes("'single' stays"), "'single' stays");
  EXPECT_EQ(util.RemoveQuotes("\"\""), "");
}

}  // namespace
