#pragma once

#include <string>
#include <vector>

namespace marvik::site {

class CSplitMix;

// Makes the site's article titles and source names, Japanese and ASCII, as code page 932
// bytes. The word lists are converted once at construction, so a title costs a few appends.
class CTitleMaker final {
 public:
  CTitleMaker();

  // A title made of a subject, a model code and a predicate; rarely the same twice.
  std::string Ordinary(CSplitMix& rng) const;
  // One of a few titles the site publishes again and again (on the top page and in archives).
  std::string Recurring(CSplitMix& rng) const;
  // A title that the page shows on two lines: "first part<br>second part".
  std::string TwoLine(CSplitMix& rng) const;
  // A unique title for generated filler pages, numbered by `n`.
  std::string Numbered(long long n) const;

  // The source sites' names, in site order (site N is /sites/N/).
  const std::vector<std::string>& SourceNames() const { return m_sources; }

 private:
  std::vector<std::string> m_jaSubjects;
  std::vector<std::string> m_jaPredicates;
  std::vector<std::string> m_enAdjectives;
  std::vector<std::string> m_enNouns;
  std::vector<std::string> m_enVerbs;
  std::vector<std::string> m_recurring;
  std::vector<std::string> m_followUps;
  std::vector<std::string> m_sources;
  std::string m_quoteOpen;
  std::string m_quoteClose;
  std::string m_numberedJa;
  std::string m_numberedJaEnd;
};

}  // namespace marvik::site
