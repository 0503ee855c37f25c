/*
 * Packs an article's date key, source, title and URL into one heap block, with offsets marking
 * where each text ends, and keeps the parsed time beside it. The setters pass the new text and
 * views of the other three to SetTexts, which builds a fresh block and recomputes the offsets. The
 * time doesn't follow the texts by itself: after SetTexts changes the date key, ParseDate or
 * CopyTime has to run, as SetDate does for its own key.
 */
#include "marvik/index/article.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Only the length, 13, is used; a key is never compared with these characters.
constexpr std::string_view kDateKeySample = "200205-221504";

int CopyIfSet(std::string_view field, std::string& out) {
  if (field.empty()) return -1;
  out.assign(field);
  return 0;
}

// atoi on a piece of the key: leading blanks, an optional sign, then digits up to the first
// non-digit; no digits gives 0.
int Atoi(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int value = 0;
  // ParseDate passes pieces of at most four characters, so the value stays within 9999 and cannot
  // overflow.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

}  // namespace

CArticle::CArticle(const CArticle& other) : m_time(other.m_time) {
  SetTexts(other.Date(), other.Source(), other.Title(), other.Url());
}

CArticle& CArticle::operator=(const CArticle& other) {
  if (this != &other) {
    // The texts go first because their allocation can throw; the article then still has its old
    // texts and time.
    SetTexts(other.Date(), other.Source(), other.Title(), other.Url());
    m_time = other.m_time;
  }
  return *this;
}

CArticle::CArticle(CArticle&& other) noexcept { *this = std::move(other); }

CArticle& CArticle::operator=(CArticle&& other) noexcept {
  if (this != &other) {
    m_time = std::exchange(other.m_time, 0);
    m_text = std::move(other.m_text);
    // The offsets must drop to 0 along with the block, or the views of the moved-from article
    // would have a length over a null pointer.
    m_nSourceAt = std::exchange(other.m_nSourceAt, 0);
    m_nTitleAt = std::exchange(other.m_nTitleAt, 0);
    m_nUrlAt = std::exchange(other.m_nUrlAt, 0);
    m_nEnd = std::exchange(other.m_nEnd, 0);
  }
  return *this;
}

CArticle::~CArticle() = default;

const marvik::CTime& CArticle::GetTime() const { return m_time; }

int CArticle::GetUrl(std::string& out) const { return CopyIfSet(Url(), out); }
int CArticle::GetSource(std::string& out) const { return CopyIfSet(Source(), out); }
int CArticle::GetTitle(std::string& out) const { return CopyIfSet(Title(), out); }
int CArticle::GetDate(std::string& out) const { return CopyIfSet(Date(), out); }

void CArticle::SetTexts(std::string_view date, std::string_view source, std::string_view title,
                        std::string_view url) {
  const size_t total = date.size() + source.size() + title.size() + url.size();
  // The new block is filled before the old one goes: the texts may be views into it.
  std::unique_ptr<char[]> text(total == 0 ? nullptr : new char[total]);
  char* at = text.get();
  for (const std::string_view piece : {date, source, title, url}) {
    if (!piece.empty()) std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  }
  m_text = std::move(text);
  // Texts of 13, 4, 5 and 20 bytes give the offsets 13, 17, 22 and 42.
  m_nSourceAt = static_cast<std::uint32_t>(date.size());
  m_nTitleAt = m_nSourceAt + static_cast<std::uint32_t>(source.size());
  m_nUrlAt = m_nTitleAt + static_cast<std::uint32_t>(title.size());
  m_nEnd = m_nUrlAt + static_cast<std::uint32_t>(url.size());
}

void CArticle::AppendZerosToTitle(size_t count) {
  if (count == 0) return;
  const std::string_view head = Piece(0, m_nUrlAt);  // date key, source and title
  const std::string_view url = Url();
  std::unique_ptr<char[]> text(new char[m_nEnd + count]);
  if (!head.empty()) std::memcpy(text.get(), head.data(), head.size());
  std::memset(text.get() + head.size(), '0', count);
  if (!url.empty()) std::memcpy(text.get() + head.size() + count, url.data(), url.size());
  // This frees the block that head and url view, so both must be copied by now. The source and
  // title starts stay valid, since the zeros go in after them.
  m_text = std::move(text);
  m_nUrlAt += static_cast<std::uint32_t>(count);
  m_nEnd += static_cast<std::uint32_t>(count);
}

int CArticle::SetUrl(const std::string& text) {
  SetTexts(Date(), Source(), Title(), text);
  return 0;
}

int CArticle::SetSource(const std::string& text) {
  SetTexts(Date(), text, Title(), Url());
  return 0;
}

int CArticle::SetTitle(const std::string& text) {
  SetTexts(Date(), Source(), text, Url());
  return 0;
}

int CArticle::SetDate(const std::string& key) {
  SetTexts(key, Source(), Title(), Url());
  // The key is already stored when parsing fails, so a result of -1 does not mean the old key was
  // kept.
  return ParseDate();
}

int CArticle::ParseDate() {
  const std::string_view k = Date();
  if (k.size() != kDateKeySample.size()) return 0;

  // The key 200205-221504 gives year 2002, month 5, day 22, hour 15 and minute 4.
  const int year = Atoi(k.substr(0, 4));
  const int month = Atoi(k.substr(4, 2));
  const int day = Atoi(k.substr(7, 2));  // byte 6 is the separator and is not looked at
  const int hour = Atoi(k.substr(9, 2));
  const int minute = Atoi(k.substr(11, 2));
  // A day without digits also reads as 0 and is refused here; the other fields go on unchecked.
  if (day == 0) return -1;

  m_time = marvik::MakeLocalTime(year, month, day, hour, minute, 0);
  return 0;
}
