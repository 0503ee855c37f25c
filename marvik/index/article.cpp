#include "marvik/index/article.h"

#include <cctype>
#include <string_view>

namespace {

constexpr std::string_view kDateKeySample = "200205-221504";

int CopyIfSet(const std::string& field, std::string& out) {
  if (field.empty()) return -1;
  out = field;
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
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

}  // namespace

CArticle::~CArticle() = default;

const marvik::CTime& CArticle::GetTime() const { return m_time; }

int CArticle::GetUrl(std::string& out) const { return CopyIfSet(m_strUrl, out); }
int CArticle::GetSource(std::string& out) const { return CopyIfSet(m_strSource, out); }
int CArticle::GetTitle(std::string& out) const { return CopyIfSet(m_strTitle, out); }
int CArticle::GetDate(std::string& out) const { return CopyIfSet(m_strDate, out); }

int CArticle::SetUrl(const std::string& text) {
  m_strUrl = text;
  return 0;
}

int CArticle::SetSource(const std::string& text) {
  m_strSource = text;
  return 0;
}

int CArticle::SetTitle(const std::string& text) {
  m_strTitle = text;
  return 0;
}

int CArticle::SetDate(const std::string& key) {
  m_strDate = key;
  if (key.size() != kDateKeySample.size()) return 0;

  const std::string_view k(key);
  const int year = Atoi(k.substr(0, 4));
  const int month = Atoi(k.substr(4, 2));
  const int day = Atoi(k.substr(7, 2));  // byte 6 is the separator and is not looked at
  const int hour = Atoi(k.substr(9, 2));
  const int minute = Atoi(k.substr(11, 2));
  if (day == 0) return -1;

  m_time = marvik::MakeLocalTime(year, month, day, hour, minute, 0);
  return 0;
}
