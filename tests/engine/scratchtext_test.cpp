#include "scratchtext.h"
#include "sjis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace {

using marvik::engine::CharLength;
using marvik::engine::CScratchText;

// The condensed form walked character by character: full-width spaces dropped and, with
// `lowerCase`, single-byte capitals made small; the second byte of a character is never touched.
std::string CondensedByWalk(std::string_view text, bool lowerCase) {
  std::string out;
  for (size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) {
    const std::string_view c = text.substr(pos, CharLength(text, pos));
    if (c == marvik::engine::kFullWidthSpace) continue;
    if (lowerCase && c.size() == 1 && c[0] >= 'A' && c[0] <= 'Z') {
      out += static_cast<char>(c[0] - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

std::string Condensed(std::string_view text, bool lowerCase) {
  CScratchText scratch;
  scratch.AssignCondensed(text, lowerCase);
  return std::string(scratch.View());
}

// The text is condensed 16 bytes at a time, so each kind of character that changes or must
// not change is put at every place against those blocks, in texts of every length around them,
// among single-byte and double-byte fillers.
TEST(ScratchTextCondense, EqualsCharacterWalkAtEveryPlaceAndLength) {
  struct Piece {
    const char* name;
    std::string_view bytes;
  };
  const Piece pieces[] = {
      {"full-width space", "\x81\x40"},
      {"capital", "Q"},
      {"double-byte with capital second byte", "\x83\x51"},
      {"double-byte with 0x81 second byte", "\x81\x81"},
      {"0x81 then 0x40 as second byte", "\x88\x81\x40"},
      {"lone lead byte", "\x83"},
  };
  const std::string_view fillers[] = {"a", "\x82\xA0", "\x83\x41" "b"};
  for (const Piece& piece : pieces) {
    for (const std::string_view filler : fillers) {
      for (size_t size = 0; size <= 40; ++size) {
        for (size_t at = 0; at <= size; ++at) {
          std::string text;
          while (text.size() < at) text += filler;
          text += piece.bytes;
          while (text.size() < size) text += filler;
          for (const bool lowerCase : {false, true}) {
            ASSERT_EQ(Condensed(text, lowerCase), CondensedByWalk(text, lowerCase))
                << piece.name << ", size " << text.size() << " at " << at << ", lower " << lowerCase;
          }
        }
      }
    }
  }
}

// Pieces appended one after another make the same text as their join condensed at once, when
// each piece ends on a character.
TEST(ScratchTextCondense, AppendedPiecesEqualTheirJoin) {
  std::mt19937 random(7);
  const std::string_view characters[] = {"A", "z", "<", "\x81\x40", "\x83\x41", "\x81\x5B", "\xE0\x40", " "};
  for (int round = 0; round < 2000; ++round) {
    std::string whole;
    CScratchText scratch;
    std::string pieces[3];
    for (std::string& piece : pieces) {
      const size_t count = random() % 30;
      for (size_t i = 0; i < count; ++i) piece += characters[random() % std::size(characters)];
      whole += piece;
    }
    scratch.Clear(whole.size());
    for (const std::string& piece : pieces) scratch.AppendCondensed(piece, true);
    ASSERT_EQ(scratch.View(), CondensedByWalk(whole, true)) << "round " << round;
  }
}

// The bit-parallel character starts agree with a walk, across the 64-byte words and the
// carry between them, on text dense in lead bytes.
TEST(SjisCharStarts, EqualWalkAcrossWords) {
  std::mt19937 random(11);
  const unsigned char bytes[] = {0x81, 0x9F, 0xE0, 0xFC, 0x40, 'a', 0xA0, 0x80};
  for (int round = 0; round < 500; ++round) {
    std::string text(192, '\0');
    for (char& c : text) c = static_cast<char>(bytes[random() % std::size(bytes)]);
    std::uint64_t carry = 0;
    size_t walk = 0;  // the next character start by walking
    for (size_t word = 0; word < 3; ++word) {
      std::uint64_t leads = 0;
      for (size_t i = 0; i < 64; ++i) {
        if (marvik::engine::IsLeadByte(static_cast<unsigned char>(text[word * 64 + i]))) leads |= std::uint64_t{1} << i;
      }
      const std::uint64_t starts = marvik::engine::CharStarts(leads, carry);
      for (size_t i = 0; i < 64; ++i) {
        const size_t pos = word * 64 + i;
        const bool isStart = pos == walk;
        if (isStart) walk += CharLength(text, pos);
        ASSERT_EQ(((starts >> i) & 1) != 0, isStart) << "round " << round << " pos " << pos;
      }
    }
  }
}

}  // namespace
