/*
 * Turns typed text into normalised words once, then tests each article by searching for those
 * words in its normalised title and source. Both sides go through Normalise, so comparing codes is
 * enough to ignore ASCII case and the full-width forms of letters and digits.
 */
#include "marvik/tree/treefilter.h"

#include <algorithm>

namespace {

// A first byte of a two-byte character of code page 932.
bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

constexpr std::uint16_t kFullWidthSpace = 0x8140;

// One character's code in the normal form.
std::uint16_t Fold(std::uint16_t code) {
  if (code >= 'A' && code <= 'Z') return static_cast<std::uint16_t>(code - 'A' + 'a');
  if (code >= 0x824F && code <= 0x8258) return static_cast<std::uint16_t>(code - 0x824F + '0');  // ０-９
  if (code >= 0x8260 && code <= 0x8279) return static_cast<std::uint16_t>(code - 0x8260 + 'a');  // Ａ-Ｚ
  if (code >= 0x8281 && code <= 0x829A) return static_cast<std::uint16_t>(code - 0x8281 + 'a');  // ａ-ｚ
  return code;
}

bool Contains(const CTreeFilter::Text& text, const CTreeFilter::Text& word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end()) != text.end();
}

}  // namespace

void CTreeFilter::Normalise(std::string_view bytes, Text& out) {
  out.clear();
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    std::uint16_t code = byte;
    // The bytes 0x82 0x60 become 0x8260, which Fold turns into 'a'. A lead byte at the very end
    // has no partner and stays a code of its own.
    if (IsLeadByte(byte) && i + 1 < bytes.size()) code = static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(bytes[++i]));
    out.push_back(Fold(code));
  }
}

CTreeFilter::CTreeFilter(std::string_view typed) : m_typed(typed) {
  Text all;
  Normalise(typed, all);
  Text word;
  for (const std::uint16_t code : all) {
    if (code == ' ' || code == '\t' || code == kFullWidthSpace) {
      if (!word.empty()) m_words.push_back(std::move(word));
      // A moved-from vector has no promised content, so it is emptied before the next word.
      word.clear();
      continue;
    }
    word.push_back(code);
  }
  if (!word.empty()) m_words.push_back(std::move(word));
}

bool CTreeFilter::Matches(std::string_view title, std::string_view source) const {
  if (m_words.empty()) return true;
  Normalise(title, m_title);
  bool sourceDone = false;
  for (const Text& word : m_words) {
    if (Contains(m_title, word)) continue;
    // The source is normalised at most once per article, and not at all when the title holds every
    // word.
    if (!sourceDone) {
      Normalise(source, m_source);
      sourceDone = true;
    }
    if (!Contains(m_source, word)) return false;
  }
  return true;
}
