// The outline of info.dat: line forms, links, the stamp, line ends and bad bytes, parsed from
// memory and read from a file, which must agree.
#include "marvik/notices/noticeoutline.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using marvik::test::CTempDir;
using marvik::test::WriteFileBytes;
using namespace std::string_literals;
using Links = std::map<std::string, std::string>;

// Gives the byte that starts a line of this kind in info.dat, so a rendered outline can be read
// against the input lines.
char Prefix(CNoticeOutline::NodeKind kind) {
  switch (kind) {
    case CNoticeOutline::NodeKind::Heading: return '@';
    case CNoticeOutline::NodeKind::SubHeading: return '*';
    case CNoticeOutline::NodeKind::Entry: return '+';
  }
  // Reached only for a value outside the three kinds. No expected outline holds a '?', so such a
  // node fails the comparison.
  return '?';
}

// The nodes under `parent` as "@text{child,child}", siblings separated by ",".
std::string Render(const CNoticeOutline& outline, int parent = -1) {
  std::string text;
  const std::vector<CNoticeOutline::Node>& nodes = outline.Nodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    // The nodes are one flat list tied together by parent indexes, with -1 for the top level, so
    // each call scans the whole list and takes only the direct children.
    if (nodes[i].parent != parent) continue;
    // A rendered node has at least its prefix byte, so non-empty text means a sibling came before,
    // even one whose own text is empty.
    if (!text.empty()) text += ',';
    text += Prefix(nodes[i].kind) + nodes[i].text;
    // The index of this node is the parent value its children carry. For "@h\n*sub\n+b\n" the
    // parents are -1, 0 and 1, which gives "@h{*sub{+b}}".
    const std::string children = Render(outline, static_cast<int>(i));
    if (!children.empty()) text += '{' + children + '}';
  }
  return text;
}

// One input with everything expected from it. The outline is in the form Render gives, the links
// are keyed by line text without its first byte, and a missing stamp is nullopt rather than an
// empty string.
struct OutlineCase {
  const char* name;
  std::string bytes;  // the file as stored on disk
  std::string outline;
  Links links;
  std::optional<std::string> stamp;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in failures, instead
// of dumping the raw bytes of the struct.
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

// A line far longer than any buffer of the reader, yet within the bound of the whole file.
const std::string kLong(3 * 1024 * 1024, 'x');

std::vector<OutlineCase> Cases() {
  return {
      {"empty file", "", "", {}, std::nullopt},
      {"only a stamp", "v1\n", "", {}, "v1"},
      {"levels", "s\n@h\n+a\n*sub\n+b\n+c\n@h2\n+d\n", "@h{+a,*sub{+b,+c}},@h2{+d}", {}, "s"},
      {"only headings, no final newline", "@a\n@b\n@c", "@a,@b,@c", {}, std::nullopt},
      {"last line without newline counts", "@h\n+last(http://u/)", "@h{+last}", {{"last", "http://u/"}},
       std::nullopt},
      {"the last plain line is the stamp", "first\n@h\nsecond\n+e\n", "@h{+e}", {}, "second"},
      {"sub-headings in a row are siblings", "@h\n*a\n*b\n+e\n", "@h{*a,*b{+e}}", {}, std::nullopt},
      {"no parent yet: top level", "+lone\n*sub\n+under\n@h\n+e\n", "+lone,*sub{+under},@h{+e}", {}, std::nullopt},
      {"prefix alone gives an empty text", "@\n*\n+\n", "@{*{+}}", {}, std::nullopt},
      {"empty lines are skipped", "\n\n@h\n\n+e\n\n", "@h{+e}", {}, std::nullopt},
      {"LF", "@h\n+e(http://u/)\n", "@h{+e}", {{"e", "http://u/"}}, std::nullopt},
      {"CR LF written as is", "@h\r\n+e(http://u/)\r\n", "@h{+e}", {{"e", "http://u/"}}, std::nullopt},
      {"served with CR LF, stored as CR CR LF", "@h\r\r\n+e(http://u/)\r\r\n\r\r\n", "@h{+e}",
       {{"e", "http://u/"}}, std::nullopt},
      {"only one CR beyond the line end is dropped", "+e\r\r\r\n", "+e\r", {}, std::nullopt},
      {"a CR inside a line is text", "+a\rb\n", "+a\rb", {}, std::nullopt},
      {"CR at the end of a last line without newline", "@h\r", "@h", {}, std::nullopt},
      {"link cut at the first (", "+a(b)(http://u/)\n", "+a", {{"a", "b)(http://u/"}}, std::nullopt},
      {"( without ): the last byte is lost", "+e(http://u/x\n", "+e", {{"e", "http://u/"}}, std::nullopt},
      {"( at the end: empty URL", "+e(\n", "+e", {{"e", ""}}, std::nullopt},
      {"line starting with (: key empty, line skipped", "(http://u/)\n", "", {{"", "http://u/"}}, std::nullopt},
      {"heading with a link", "@Links(http://u/)\n", "@Links", {{"Links", "http://u/"}}, std::nullopt},
      {"same text twice: the last URL", "+d(http://old/)\n+d(http://new/)\n", "+d,+d", {{"d", "http://new/"}},
       std::nullopt},
      {"stamp with a link: keyed without its first byte", "news(http://n/)\n", "", {{"ews", "http://n/"}}, "news"},
      {"binary bytes kept", "@\x01\x02\xff\n+\x7f\x80\x1b[0m\n", "@\x01\x02\xff{+\x7f\x80\x1b[0m}", {},
       std::nullopt},
      {"NUL bytes kept", "@a\0b\n+\0\n\0stamp\n"s, "@a\0b{+\0}"s, {}, "\0stamp"s},
      {"a lone NUL is a stamp", "@h\n\0\n"s, "@h", {}, "\0"s},
      {"lead byte before (", "+\x81(http://u/)\n", "+\x81", {{"\x81", "http://u/"}}, std::nullopt},
      {"truncated double-byte character at the line end", "@\x82\n+abc\x82\n", "@\x82{+abc\x82}", {},
       std::nullopt},
      {"invalid trail bytes", "@\x81\x7f\xfd\xfe\n", "@\x81\x7f\xfd\xfe", {}, std::nullopt},
      {"full-width space is not a prefix", "\x81\x40@h\n", "", {}, "\x81\x40@h"},
      {"3 MB heading with a link", "@" + kLong + "(http://u/)\n+e\n", "@" + kLong + "{+e}",
       {{kLong, "http://u/"}}, std::nullopt},
      {"3 MB line without newline", "+" + kLong, "+" + kLong, {}, std::nullopt},
      {"3 MB URL", "+e(" + kLong + ")\n", "+e", {{"e", kLong}}, std::nullopt},
  };
}

class NoticeOutlineTest : public testing::TestWithParam<OutlineCase> {};

// EXPECT rather than ASSERT, so one run reports differences in the outline, the links and the
// stamp together.
void ExpectOutline(const CNoticeOutline& outline, const OutlineCase& c) {
  EXPECT_EQ(Render(outline), c.outline);
  EXPECT_EQ(outline.Links(), c.links);
  EXPECT_EQ(outline.Stamp(), c.stamp);
}

TEST_P(NoticeOutlineTest, ParsedFromMemory) { ExpectOutline(CNoticeOutline::Parse(GetParam().bytes), GetParam()); }

TEST_P(NoticeOutlineTest, ReadFromAFile) {
  const CTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("info.dat"), GetParam().bytes));
  const std::optional<CNoticeOutline> outline = CNoticeOutline::Read(dir.File("info.dat"));
  // Stops here when there is no outline, since dereferencing an empty optional below would be
  // undefined. The empty file case must pass this too: it has an outline, just one without nodes.
  ASSERT_TRUE(outline.has_value());
  ExpectOutline(*outline, GetParam());
}

// No name generator is given, so tests are numbered by position in Cases() and inserting a case
// renumbers those after it. The case names hold spaces, which GoogleTest does not accept in test
// names.
INSTANTIATE_TEST_SUITE_P(Lines, NoticeOutlineTest, testing::ValuesIn(Cases()));

// Tells a file that is not there, which gives nullopt, from an empty one, which gives an empty
// outline.
TEST(NoticeOutline, MissingFileHasNoOutline) {
  const CTempDir dir;
  EXPECT_FALSE(CNoticeOutline::Read(dir.File("info.dat")).has_value());
}

// A parent always comes before its children, which the notices window relies on.
TEST(NoticeOutline, ParentsPrecedeChildren) {
  const CNoticeOutline outline = CNoticeOutline::Parse("+a\n*b\n+c\n@d\n*e\n+f\n@g\n+h\n*i\n");
  // The cast keeps the comparison signed: against a size_t, the top level's -1 would turn into the
  // largest value and fail. Strictly less also rules out a node being its own parent.
  for (size_t i = 0; i < outline.Nodes().size(); ++i) EXPECT_LT(outline.Nodes()[i].parent, static_cast<int>(i));
}

// A stamp line, then `entries` entries of `lineBytes` bytes each (LF included) under one heading,
// then a stamp line that only a whole reading sees.
std::string BigFile(size_t entries, size_t lineBytes) {
  std::string bytes = "stamp\n@heading\n";
  const std::string text(lineBytes - 2, 'e');
  for (size_t i = 0; i < entries; ++i) bytes += "+" + text + "\n";
  return bytes + "last(http://last/)\n";
}

size_t PeakMemoryKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<size_t>(usage.ru_maxrss);
}

// A file beyond the bounds gives only its first part, says so, and reads from a file as from
// memory; a file just within them is read whole.
TEST(NoticeOutline, FilesBeyondTheBoundsAreCut) {
  constexpr size_t kMax = CNoticeOutline::kMaxNodes;
  constexpr size_t kBytes = CNoticeOutline::kMaxFileBytes;
  const struct {
    const char* name;
    std::string bytes;
    size_t nodes;
    bool truncated;
  } cases[] = {
      {"as many nodes as allowed", BigFile(kMax - 1, 10), kMax, false},
      {"one node more", BigFile(kMax, 10), kMax, true},
      // The stamp, heading and last lines take 34 bytes; 99 entries share the rest.
      {"as many bytes as allowed", BigFile(99, (kBytes - 38) / 99), 100, false},
      {"one byte more", "stamp\n@heading\n" + std::string(kBytes - 15, '+') + "\n", 1, true},
      {"no line break within the bound", std::string(kBytes + 1, '+'), 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("info.dat"), c.bytes));
    const std::optional<CNoticeOutline> read = CNoticeOutline::Read(dir.File("info.dat"));
    ASSERT_TRUE(read.has_value());
    const CNoticeOutline parsed = CNoticeOutline::Parse(c.bytes);
    for (const CNoticeOutline* outline : {&*read, &parsed}) {
      EXPECT_EQ(outline->Nodes().size(), c.nodes);
      EXPECT_EQ(outline->IsTruncated(), c.truncated);
      // Lines after the cut are not read: neither their stamp nor their link.
      EXPECT_EQ(outline->Links().count("ast"), c.truncated ? 0u : 1u);
    }
  }
}

// The file of the fault report: 60 MB, 1.5 million entries. Reading it takes a bounded amount
// of memory, however big the file.
TEST(NoticeOutline, AHugeFileIsReadWithinTheBounds) {
  const CTempDir dir;
  {
    // Written in parts, so that the test's own peak of memory stays below what a whole reading
    // would take.
    std::ofstream file(dir.File("info.dat"), std::ios::binary);
    file << "stamp\n@heading\n";
    const std::string part = BigFile(10000, 40).substr(15);
    for (int i = 0; i < 150; ++i) file << part;
    ASSERT_TRUE(file.flush());
  }
  const size_t before = PeakMemoryKiB();
  const std::optional<CNoticeOutline> outline = CNoticeOutline::Read(dir.File("info.dat"));
  ASSERT_TRUE(outline.has_value());
  EXPECT_EQ(outline->Nodes().size(), CNoticeOutline::kMaxNodes);
  EXPECT_TRUE(outline->IsTruncated());
  EXPECT_EQ(outline->Stamp(), "stamp");
  // The bounds allow a few MB; a reading of the whole file would take hundreds.
  EXPECT_LT(PeakMemoryKiB() - before, 32u * 1024);
}

}  // namespace
