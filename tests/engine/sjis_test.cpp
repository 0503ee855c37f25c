#include "sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using marvik::engine::Find;
using marvik::engine::FindByte;
constexpr size_t npos = std::string_view::npos;

// The byte search works on blocks of 16 bytes and on the last, overlapping 16 of a text, so
// every length around those sizes, every place of the byte and every starting point are tried.
TEST(SjisFindByte, EqualsPlainSearchAtEveryLengthPlaceAndStart) {
  for (size_t size = 0; size <= 50; ++size) {
    for (size_t at = 0; at <= size; ++at) {  // `at == size`: the byte is missing
      std::string text(size, 'a');
      if (at < size) text[at] = '<';
      if (at + 5 < size) text[at + 5] = '<';  // a second one after it
      const std::string_view view(text);
      for (size_t from = 0; from <= size; ++from) {
        ASSERT_EQ(FindByte(view, '<', from), view.find('<', from)) << "size " << size << " at " << at << " from " << from;
      }
    }
  }
}

// The pair test works on 16 pairs at a time and on the last, overlapping 16 pairs of a text:
// a pair at every place, of each accepted second byte, in texts of every length around those
// sizes and from every start, against a plain walk over the pairs.
TEST(SjisHoldsPair, EqualsPlainWalkAtEveryLengthPlaceAndStart) {
  const auto plain = [](std::string_view text, size_t from) {
    for (size_t pos = from; pos + 1 < text.size(); ++pos) {
      if (text[pos] == '<' && (text[pos + 1] == 'h' || text[pos + 1] == 'H' || text[pos + 1] == '\x81')) return true;
    }
    return false;
  };
  for (const char second : {'h', 'H', '\x81', 'x'}) {
    for (size_t size = 0; size <= 40; ++size) {
      for (size_t at = 0; at <= size; ++at) {  // `at == size`: no pair; `at == size - 1`: "<" alone at the end
        std::string text(size, 'h');
        if (at < size) text[at] = '<';
        if (at + 1 < size) text[at + 1] = second;
        for (size_t from = 0; from <= size; ++from) {
          ASSERT_EQ(marvik::engine::HoldsPair(text, from, '<', 'h', 'H', '\x81'), plain(text, from))
              << "second " << second << " size " << size << " at " << at << " from " << from;
        }
      }
    }
  }
}

// A byte that is the second byte of a double-byte character is not found, wherever the
// character lies against the blocks of the search.
TEST(SjisFind, SkipsSecondBytesAcrossBlockEdges) {
  for (size_t size = 2; size <= 40; ++size) {
    for (size_t lead = 0; lead + 1 < size; ++lead) {
      std::string text(size, 'a');
      text[lead] = '\x83';
      text[lead + 1] = '<';  // the second byte of the character at `lead`
      EXPECT_EQ(Find(text, '<'), npos) << "size " << size << " lead " << lead;
      if (lead + 2 < size) {
        text[lead + 2] = '<';
        EXPECT_EQ(Find(text, '<'), lead + 2) << "size " << size << " lead " << lead;
      }
    }
  }
}

}  // namespace
