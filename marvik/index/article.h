#pragma once

#include "marvik/platform/localtime.h"

#include <string>

// One entry of the index: an article listed under a date heading, with the name of the site
// it comes from, its title and its URL. Created and owned by the index store only.
// Texts are code page 932 bytes; an empty text stands for a missing value.
class CArticle {
 public:
  CArticle() = default;
  CArticle(const CArticle&) = delete;
  CArticle& operator=(const CArticle&) = delete;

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

  // Takes the date key and its parsed time from `other`: what SetDate with the same key gives,
  // without parsing it again (articles of one heading share their key).
  void CopyDate(const CArticle& other) {
    m_strDate = other.m_strDate;
    m_time = other.m_time;
  }

  // Takes over the texts of a new article at once (the store fills many), moving their bytes.
  void TakeTexts(std::string&& source, std::string&& title, std::string&& url) {
    m_strSource = std::move(source);
    m_strTitle = std::move(title);
    m_strUrl = std::move(url);
  }

  // Read-only views of the fields, for callers that walk many articles (the tree's rebuild)
  // and need no copy.
  const std::string& Title() const { return m_strTitle; }
  const std::string& Source() const { return m_strSource; }
  const std::string& Date() const { return m_strDate; }

 private:
  marvik::CTime m_time = 0;
  std::string m_strDate;
  std::string m_strSource;
  std::string m_strUrl;
  std::string m_strTitle;
};
