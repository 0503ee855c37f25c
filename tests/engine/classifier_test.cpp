#include "classify.h"

#include "zelanalysis.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One full-width space (U+3000) and an absolute address without blanks or "<". Macros, so that
// they join the neighbouring literals; a literal is split after every hex escape ("\x82\x60" "B")
// so that the escape cannot swallow the next character.
#define FW "\x81\x40"
#define URL "http://x/a.html"

struct LineCase {
  const char* name;
  std::string line;
  LineKind kind;
  std::string text;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ClassifierTest : public testing::TestWithParam<LineCase> {};

TEST_P(ClassifierTest, KindAndText) {
  const LineCase& c = GetParam();
  const Classified result = Classify(c.line);
  EXPECT_EQ(result.kind, static_cast<int>(c.kind));
  EXPECT_EQ(result.text, c.text);
}

std::string CaseName(const testing::TestParamInfo<LineCase>& info) { return info.param.name; }

// The layout of the index site and the rules of each test.
INSTANTIATE_TEST_SUITE_P(Lines, ClassifierTest, testing::Values(
    LineCase{"heading", "<a name=221504><h1>200205-221504</h1>", LineKind::Heading,
             "200205-221504"},
    LineCase{"heading_in_capitals", "<A NAME=221504><H1>200205-221504</H1>", LineKind::Heading,
             "200205-221504"},
    LineCase{"heading_lower_cased_without_full_width_spaces",
             "<H" FW "1>AB" FW "C</h1>", LineKind::Heading, "abc"},
    LineCase{"heading_tags_split_after_bracket", "<" FW "h1>x<" FW "/h1>", LineKind::Heading, "x"},
    LineCase{"heading_closing_tag_first", "</h1>x<h1>", LineKind::Heading, ""},
    LineCase{"heading_closing_tag_first_text_after", "</h1>x<h1>y", LineKind::Heading, ""},
    LineCase{"ignored_heading_is_an_empty_line", "<a name=111517><h1>200208-111517</h1>",
             LineKind::Source, ""},
    LineCase{"ignored_heading_with_cr_is_a_heading", "<a name=111517><h1>200208-111517</h1>\r",
             LineKind::Heading, "200208-111517"},
    LineCase{"empty_line", "", LineKind::Source, ""},
    LineCase{"blanks_are_a_source", "   ", LineKind::Source, "   "},
    LineCase{"only_full_width_space", FW, LineKind::None, ""},
    LineCase{"only_br", "<br>", LineKind::None, ""},
    LineCase{"source_anchor", "<a href=\"" URL "\" class=\"s\">Some Site</a><br>", LineKind::Source,
             "Some Site"},
    LineCase{"source_anchor_without_closing_tag", "<a class=\"s\" href=\"" URL "\">Some Site",
             LineKind::Source, ""},
    LineCase{"unindented_text_is_a_source", "Big NEWS<br>", LineKind::Source, "Big NEWS"},
    LineCase{"unindented_address_is_a_source", URL " b<br>", LineKind::Source, URL " b"},
    LineCase{"title", FW "Big NEWS<br>", LineKind::Title, "big news"},
    LineCase{"title_br_in_capitals", FW "Big<BR>NEWS", LineKind::Title, "bignews"},
    LineCase{"title_keeps_blank_after_full_width_space", FW " Title<br>", LineKind::Title,
             " title"},
    LineCase{"title_br_split_by_full_width_space", FW "Big<B" FW "R>NEWS", LineKind::Title,
             "bignews"},
    LineCase{"title_br_inside_br_is_removed_once", FW "Big<<br>br>", LineKind::None, ""},
    LineCase{"title_with_other_tag", FW "Big <b>NEWS</b>", LineKind::None, ""},
    LineCase{"https_is_a_title", FW "https://x/a.html<br>", LineKind::Title, "https://x/a.html"},
    LineCase{"url_anchor", "<a href=\"" URL "\">" URL "</a><br><br>", LineKind::Url, URL},
    LineCase{"url_anchor_with_title_text", "<a href=\"" URL "\">Title</a><br><br>", LineKind::None,
             ""},
    LineCase{"url_anchor_text_joined_after_removal",
             "<a href=\"" URL "\">http://x/</a><br><br>b.html<br>", LineKind::Url,
             "http://x/b.html"},
    LineCase{"url_anchor_text_with_tag_before_closing",
             "<a href=\"" URL "\">" URL "<b></a><br><br>", LineKind::Url, URL},
    LineCase{"url_anchor_text_with_blank", "<a href=\"u\">" URL " more</a><br><br>", LineKind::Url, URL},
    LineCase{"url_anchor_split_by_full_width_space",
             "<a" FW " href=\"" URL "\">" URL "</a><br><br>", LineKind::Url, URL},
    LineCase{"url_indented", FW URL, LineKind::Url, URL},
    LineCase{"url_split_by_full_width_space", FW "ht" FW "tp://x/a.html", LineKind::Url, URL},
    LineCase{"url_indented_trimmed", FW URL "\t\r", LineKind::Url, URL},
    LineCase{"url_cut_at_tag_even_after_blank", FW URL " b<br>", LineKind::Url, URL " b"},
    LineCase{"url_cut_at_blank", FW URL " b", LineKind::Url, URL},
    LineCase{"url_in_capitals", FW "HTTP://X/A.HTML<br>", LineKind::None, ""}),
    CaseName);

// Every search, removal and case change works on whole code page 932 characters.
INSTANTIATE_TEST_SUITE_P(ShiftJis, ClassifierTest, testing::Values(
    // 0x83 0x48: its trail byte is 'H' and must not become 'h'.
    LineCase{"lower_case_skips_trail_byte", FW "\x83\x48" "A<br>", LineKind::Title, "\x83\x48" "a"},
    LineCase{"heading_lower_case_skips_trail_byte", "<h1>\x83\x48</h1>", LineKind::Heading,
             "\x83\x48"},
    LineCase{"full_width_capital_kept", FW "\x82\x60" "B<br>", LineKind::Title, "\x82\x60" "b"},
    // 0x81 0x81 0x40 is the character 0x81 0x81 and '@', not a full-width space.
    LineCase{"full_width_space_bytes_across_characters", FW "\x81\x81\x40" "x<br>", LineKind::Title,
             "\x81\x81" "@x"},
    // 0x83 0x63 ('c' as trail byte) followed by lass="s" is no class attribute.
    LineCase{"class_attribute_after_lead_byte", "<a href=\"u\">Site</a>\x83" "class=\"s\"",
             LineKind::None, ""},
    LineCase{"class_attribute_after_one_begun_by_lead_byte",
             "<a href=\"u\">Site</a>\x83" "class=\"s\" class=\"s\"", LineKind::Source, "Site"},
    LineCase{"tag_after_even_lead_byte_run", "\x83\x83\x83\x83<h1>x</h1>", LineKind::Heading, "x"},
    // A lead byte takes whatever byte follows it, even '<'.
    LineCase{"tag_after_odd_lead_byte_run", "\x83\x83\x83<h1>x</h1>", LineKind::Source,
             "\x83\x83\x83<h1>x"},
    LineCase{"trim_keeps_second_byte_at_end", FW "Big\x83 ", LineKind::Title, "big\x83 "},
    LineCase{"lead_byte_at_end_of_title", FW "Big\x81", LineKind::Title, "big\x81"},
    LineCase{"lead_byte_at_end_of_source", "Site\x83", LineKind::Source, "Site\x83"},
    // Runs of eight single-byte characters are lower-cased at once: only 'A' to 'Z' change, not
    // their neighbours '@', '[', '`', '{' or DEL, nor the trail byte 'H' right after a run.
    LineCase{"lower_case_of_single_byte_runs", FW "@AZ[`az{" "MIXED\x7f" "Case" "\x83\x48" "Q<br>",
             LineKind::Title, "@az[`az{" "mixed\x7f" "case" "\x83\x48" "q"}),
    CaseName);

#undef FW
#undef URL

// Texts longer than 1023 bytes are cut without splitting a character; lines of any length work,
// and removals stay linear in the length of the line.
TEST(ClassifierLongLines, CutAndLength) {
  const std::string fw = "\x81\x40";
  const std::string a = "\x83\x41";  // a double-byte character
  constexpr size_t kTenMegabytes = 10 * 1024 * 1024;
  auto repeat = [](const std::string& piece, size_t count) {
    std::string s;
    s.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i) s += piece;
    return s;
  };
  const struct {
    const char* name;
    std::string line;
    LineKind kind;
    std::string text;
  } cases[] = {
      {"1023_bytes_whole", std::string(1023, 'a'), LineKind::Source, std::string(1023, 'a')},
      {"1024_bytes_cut", std::string(1024, 'a'), LineKind::Source, std::string(1023, 'a')},
      {"double_byte_straddles_1023", std::string(1022, 'a') + a + "b", LineKind::Source,
       std::string(1022, 'a')},
      {"double_byte_ends_at_1023", std::string(1021, 'a') + a + "bb", LineKind::Source,
       std::string(1021, 'a') + a},
      {"lead_byte_run", std::string(2000, '\x83'), LineKind::Source, std::string(1022, '\x83')},
      {"title", fw + repeat(a, 1000) + "<br>", LineKind::Title, repeat(a, 511)},
      {"10mb_source", std::string(kTenMegabytes, 'a'), LineKind::Source, std::string(1023, 'a')},
      {"10mb_heading", "<h1>" + std::string(kTenMegabytes, 'x') + "</h1>", LineKind::Heading,
       std::string(1023, 'x')},
      {"10mb_title", fw + repeat(a, kTenMegabytes / 2) + "<br>", LineKind::Title, repeat(a, 511)},
      {"10mb_url", fw + "http://x/" + std::string(kTenMegabytes, 'a'), LineKind::Url,
       "http://x/" + std::string(1023 - 9, 'a')},
      {"10mb_of_br", fw + repeat("<br>", kTenMegabytes / 4), LineKind::None, ""},
      // Every lead byte here is a candidate for a full-width space; each check must look back
      // only to the previous candidate.
      {"10mb_lead_byte_run_in_anchor_text",
       "<a href=\"u\">http://x/" + std::string(kTenMegabytes, '\x81'), LineKind::Url,
       "http://x/" + std::string(1023 - 9, '\x81')},
      {"10mb_of_full_width_spaces", repeat(fw, kTenMegabytes / 2) + "Big<br>", LineKind::Title,
       "big"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Classified result = Classify(c.line);
    EXPECT_EQ(result.kind, static_cast<int>(c.kind));
    EXPECT_EQ(result.text, c.text);
  }
}

// The text is copied out in pieces whose sizes depend on its length: every length up to a few
// pieces comes out whole, byte for byte.
TEST(ClassifierOutput, EveryShortLengthWhole) {
  for (size_t length = 1; length <= 70; ++length) {
    std::string line;
    for (size_t i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
    SCOPED_TRACE(length);
    const Classified result = Classify(line);
    EXPECT_EQ(result.kind, static_cast<int>(LineKind::Source));
    EXPECT_EQ(result.text, line);
  }
}

}  // namespace
