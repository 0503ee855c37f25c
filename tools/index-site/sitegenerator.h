#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marvik::site {

class CFillerPage;
class CSplitMix;
class CTitleMaker;

// What the generated site looks like. Everything the site serves follows from these values.
struct SiteOptions {
  uint64_t seed = 1;
  int topArticles = 60;      // articles on the top page
  int archiveArticles = 30;  // articles on each monthly archive page
  int months = 24;           // archive months, ending with lastYear/lastMonth
  int lastYear = 2026;       // the newest archive month; the top page shows the month after it
  int lastMonth = 11;
  int articleParagraphs = 0;  // filler paragraphs on each article page, to make it long
  std::string baseUrl = "http://127.0.0.1:8080/";  // the site's root URL, ending in "/"
};

// One entry of an index page, as the page shows it. Texts are code page 932 bytes.
struct SiteArticle {
  int id = 0;             // unique over the whole site; the page is /articles/ID.html
  std::string dateKey;    // YYYYMM-DDhhmm, the text of the entry's heading
  int sourceIndex = 0;    // the source site's number (its page is /sites/N/)
  std::string source;     // the text of the source line's anchor
  std::string title;      // between the title line's full-width space and its last "<br>";
                          // may itself hold "<br>", ASCII capitals and repeated titles
  std::string url;        // absolute article URL, also the text of the URL line's anchor
};

// A calendar month.
struct SiteMonth {
  int year = 0;
  int month = 0;  // 1 to 12
  bool operator==(const SiteMonth&) const = default;
};

// The generated index site: the top page, the monthly archive pages, an article page for every
// article, a start page, info.dat and a few helper pages. All pages are code page 932 bytes with
// LF line ends (TopPage can give CR LF). Deterministic: the same options give the same bytes.
// The article lists are built at construction (100,000 articles in well under a second);
// pages are rendered on each call. All const members are safe to call from
// several threads at once.
//
// Index pages use the layout the line classifier expects: per day one heading
// "<a name=DDhhmm><h1>YYYYMM-DDhhmm</h1>", then per source an anchor line carrying class="s",
// then per article a title line (a full-width space, the title, "<br>") and a URL line
// (<a href="URL">URL</a><br><br>). No empty or plain-text line appears anywhere on them.
class CSiteGenerator final {
 public:
  explicit CSiteGenerator(SiteOptions options);
  ~CSiteGenerator();
  CSiteGenerator(const CSiteGenerator&) = delete;
  CSiteGenerator& operator=(const CSiteGenerator&) = delete;

  enum class LineEnds { Lf, CrLf };

  const SiteOptions& Options() const { return m_options; }
  // The base URL + "orvantis/": the top page, and the directory of the archive pages.
  std::string TopUrl() const;
  // The month the top page shows (the month after the last archive month).
  SiteMonth TopMonth() const { return m_top.month; }
  // The archive months, oldest first. Months before January 2000 are left out (the archive
  // file names have a two-digit year).
  std::vector<SiteMonth> ArchiveMonths() const;
  // "saYYMM.html" for a month (YY = year - 2000, at least two digits; MM two digits).
  static std::string ArchiveFileName(SiteMonth month);

  // Pages (code page 932 bytes).
  std::string TopPage(LineEnds ends = LineEnds::Lf) const;
  // A month's archive page. Revision 0 is the page as first published; each later revision
  // adds one article at its end (RevisedArticle), so that every revision is a different page.
  std::optional<std::string> ArchivePage(int year, int month, int revision = 0) const;  // none outside the span
  std::optional<std::string> ArticlePage(int id) const;               // none for an unknown id
  std::optional<std::string> SourcePage(int sourceIndex) const;
  // Title "Orvantis demo": links to the top page and to StartPageArticles() (the last of them
  // with target="_blank"), to /headers and /info.dat, and a form posted to /form.
  std::string StartPage() const;
  // Title "Request headers": one "Name: value" line per header inside <pre>, escaped.
  std::string HeadersPage(const std::vector<std::pair<std::string, std::string>>& headers) const;
  // Title "Form received": one "name=value" line per field inside <pre>, escaped.
  std::string FormResultPage(const std::vector<std::pair<std::string, std::string>>& fields) const;
  // A small page titled "STATUS REASON" that holds no article.
  std::string ErrorPage(int status, std::string_view reason) const;
  // The notices file: `stamp` (code page 932) on the first line, then an outline of "@", "*"
  // and "+" lines, some ending in "(URL)". LF line ends.
  std::string InfoDat(std::string_view stamp) const;
  static std::string DefaultInfoStamp() { return "2026/12/01 marvik 1.10"; }
  // An index page of exactly `bytes` bytes made of unique filler articles (benchmarks).
  std::string BigPage(size_t bytes) const;
  // A source of such filler, dated in the top page's month, for pages produced piece by piece.
  // It borrows this generator.
  CFillerPage MakeFiller() const;

  // What the pages hold, for tests to compare against.
  const std::vector<SiteArticle>& TopArticles() const { return m_top.articles; }
  std::vector<SiteArticle> ArchiveArticles(int year, int month, int revision = 0) const;  // empty outside the span
  // The article that revision `revision` (from 1) of a month's page adds: dated the 1st at
  // 00:00, titled "改訂 N" (code page 932), its URL under /revised/ (no page is served there).
  SiteArticle RevisedArticle(SiteMonth month, int revision) const;
  const SiteArticle* FindArticle(int id) const;
  // The <title> of an article's page; none for the pages that have no <title> (every 7th id).
  std::optional<std::string> ArticlePageTitle(int id) const;
  // The articles the start page links to, in page order; the last one opens a new window.
  std::vector<SiteArticle> StartPageArticles() const;
  const std::vector<std::string>& SourceNames() const;

 private:
  struct Block {  // one source line and its articles
    int sourceIndex;
    size_t first;
    size_t count;
  };
  struct Group {  // one heading and its blocks
    std::string anchor;
    std::string dateKey;
    std::vector<Block> blocks;
  };
  struct Page {
    SiteMonth month;
    std::vector<Group> groups;
    std::vector<SiteArticle> articles;
  };

  Page MakePage(SiteMonth month, int count, int firstId) const;
  void FillGroup(Page& page, Group& group, int count, int& nextId, CSplitMix& rng) const;
  std::string RenderIndex(const Page& page, std::string_view title, std::string_view navigation,
                          const std::vector<SiteArticle>& added = {}) const;
  const Page* FindArchive(int year, int month) const;
  std::string ArticleUrl(int id) const;
  std::string ArchiveNavigation(size_t archiveIndex) const;

  SiteOptions m_options;
  std::unique_ptr<CTitleMaker> m_pTitles;
  std::vector<Page> m_archives;  // oldest first
  Page m_top;
};

}  // namespace marvik::site
