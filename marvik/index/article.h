#pragma once

#include "marvik/platform/localtime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// One entry of the index: an article listed under a date heading, with the name of the site
// it comes from, its title and its URL. The index store owns its articles and hands out copies,
// which are independent of the store.
// Texts are code page 932 bytes; an empty text stands for a missing value.
class CArticle {
 public:
  CArticle() = default;
  CArticle(const CArticle& other);
  CArticle& operator=(const CArticle& other);
  // A moved-from article is empty.
  CArticle(CArticle&& other) noexcept;
  CArticle& operator=(CArticle&& other) noexcept;

  // The moment parsed from the date key; 0 when none was parsed.
  virtual const marvik::CTime& GetTime() const;
  // Each getter copies its field into `out` and returns 0, or returns -1 and leaves `out`
  // untouched when the field is empty. Each setter stores the text and returns 0.
  virtual int GetUrl(std::string& out) const;
  virtual int SetUrl(const std::string& text);
  virtual int GetSource(std::string& out) const;
  virtual int SetSource(const std::string& text);
  virtual int GetTitle(std::string& out) const;
  virtual int SetTitle(const std::string& text);
  virtual int GetDate(std::string& out) const;
  // Stores the date key whatever its form. A 13-byte key YYYYMM-DDhhmm is also parsed into
  // the local time it names (fields normalised as mktime does); a day of 0 returns -1 and
  // leaves the time unchanged. Any other length leaves the time unchanged and returns 0.
  virtual int SetDate(const std::string& key);
  virtual ~CArticle();

  // Stores the four texts at once (the store fills many articles); the time is left unchanged.
  void SetTexts(std::string_view date, std::string_view source, std::string_view title, std::string_view url);
  // Appends `count` "0"s to the title, in one new block (a title made unique in the store).
  void AppendZerosToTitle(size_t count);
  // Parses the stored date key into the time as SetDate does, with the same result.
  int ParseDate();
  // Takes the parsed time of `other`, whose date key is the same: what ParseDate gives, without
  // parsing it again (articles of one heading share their key).
  void CopyTime(const CArticle& other) { m_time = other.m_time; }
  // Gives the article the time of its date key. Parsing a key asks the system for the time
  // zone, so the articles of one heading share the time of `previous`, the one before them.
  void SetTimeAfter(const CArticle* previous) {
    if (previous != nullptr && previous->Date() == Date()) {
      CopyTime(*previous);
    } else {
      ParseDate();
    }
  }

  // Read-only views of the fields, for callers that walk many articles (the tree's rebuild)
  // and need no copy. Valid until the field is set again.
  std::string_view Date() const { return Piece(0, m_nSourceAt); }
  std::string_view Source() const { return Piece(m_nSourceAt, m_nTitleAt); }
  std::string_view Title() const { return Piece(m_nTitleAt, m_nUrlAt); }
  std::string_view Url() const { return Piece(m_nUrlAt, m_nEnd); }

 private:
  std::string_view Piece(std::uint32_t begin, std::uint32_t end) const {
    return {m_text.get() + begin, end - begin};
  }

  marvik::CTime m_time = 0;
  // The four texts back to back in one block: date key, source, title, URL. An article takes
  // one allocation for its texts, not four, and holds no spare capacity: the store keeps many.
  std::unique_ptr<char[]> m_text;
  std::uint32_t m_nSourceAt = 0;
  std::uint32_t m_nTitleAt = 0;
  std::uint32_t m_nUrlAt = 0;
  std::uint32_t m_nEnd = 0;
};
