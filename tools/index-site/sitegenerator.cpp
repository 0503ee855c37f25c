/*
 * Builds the article lists once, in the constructor, and turns them into HTML or text each time a
 * page is asked for. MakePage picks a page's days and FillGroup fills each day with blocks that
 * refer to ranges of the page's one article vector; RenderIndex later walks the same groups and
 * blocks. Article ids run on from the oldest archive to the top page, which lets FindArticle
 * compute a position instead of searching. The lists do not change after construction, so pointers
 * into them last as long as the generator.
 */
#include "tools/index-site/sitegenerator.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "marvik/platform/codepage.h"
#include "tools/index-site/fillerpage.h"
#include "tools/index-site/pagetext.h"
#include "tools/index-site/splitmix.h"
#include "tools/index-site/titlemaker.h"

namespace marvik::site {
namespace {

constexpr const char* kFullWidthSpace = "\x81\x40";
// Recurring titles appear only among a page's first articles, so that even very large pages
// repeat a title a handful of times rather than thousands.
constexpr size_t kRecurringLimit = 120;
// A target rather than a limit: when a page has more articles than ten for each day of its month,
// the days simply get longer.
constexpr int kArticlesPerDay = 10;
constexpr int kStartPageLinks = 4;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month indexes the table, so it must be 1 to 12.
int DaysInMonth(SiteMonth m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m.month == 2 && IsLeapYear(m.year) ? 29 : kDays[m.month - 1];
}

// Counts in whole months, so that the change of year falls out of the division. November 2026 less
// 11 months is 2026 * 12 + 10 - 11 = 24311, which gives year 2025 and remainder 11, that is
// December 2025.
SiteMonth AddMonths(SiteMonth m, int delta) {
  const int index = m.year * 12 + (m.month - 1) + delta;
  return SiteMonth{index / 12, index % 12 + 1};
}

// Builds a new string: replacing in place moves the rest of the text at every match, which is
// quadratic on a page of 100,000 articles.
std::string ReplaceAll(const std::string& text, std::string_view from, std::string_view to) {
  std::string result;
  result.reserve(text.size());
  size_t start = 0;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    result.append(text, start, at - start);
    result.append(to);
    // The search resumes behind the match and in the source text, so a replacement that contains
    // `from`, as "\r\n" contains "\n", is not matched again. `from` must not be empty, because the
    // position would then never advance.
    start = at + from.size();
  }
  result.append(text, start, std::string::npos);
  return result;
}

// The title as one line of plain text (for <title> and info.dat): "<br>" becomes a blank.
std::string OneLine(const std::string& title) { return ReplaceAll(title, "<br>", " "); }

std::string MonthLabel(SiteMonth m) {
  return std::to_string(m.year) + Utf8ToCp932("年") + std::to_string(m.month) + Utf8ToCp932("月");
}

// Keeps the order and any repeated names. The separator goes in unescaped, so it must be text that
// means nothing in HTML.
std::string PreLines(const std::vector<std::pair<std::string, std::string>>& pairs, std::string_view separator) {
  std::string lines;
  for (const auto& [name, value] : pairs) lines += HtmlEscape(name) + std::string(separator) + HtmlEscape(value) + "\n";
  return lines;
}

}  // namespace

CSiteGenerator::CSiteGenerator(SiteOptions options)
    : m_options(std::move(options)), m_pTitles(std::make_unique<CTitleMaker>()) {
  const SiteMonth last{m_options.lastYear, m_options.lastMonth};
  int nextId = 1;
  for (int i = m_options.months - 1; i >= 0; --i) {
    const SiteMonth month = AddMonths(last, -i);
    // Skipped before any ids are handed out, so the ids of the stored archives stay contiguous, as
    // FindArticle requires.
    if (month.year < 2000) continue;
    m_archives.push_back(MakePage(month, m_options.archiveArticles, nextId));
    nextId += m_options.archiveArticles;
  }
  // The top page takes the ids after the last archive: with the default options 24 archives of 30
  // use 1 to 720 and the top page has 721 to 780.
  m_top = MakePage(AddMonths(last, 1), m_options.topArticles, nextId);
}

// Defined here because destroying the unique_ptr needs the complete CTitleMaker, which the header
// only declares.
CSiteGenerator::~CSiteGenerator() = default;

// A page's articles: one heading per day (distinct days, newest first), about ten articles a
// day, and under each day runs of one to four articles per source.
CSiteGenerator::Page CSiteGenerator::MakePage(SiteMonth month, int count, int firstId) const {
  Page page;
  page.month = month;
  if (count <= 0) return page;
  page.articles.reserve(static_cast<size_t>(count));
  // The random sequence starts from the seed and the page's own month, so it does not depend on
  // how many pages were built before this one.
  CSplitMix rng(MixSeed(m_options.seed, static_cast<uint64_t>(month.year * 12 + month.month)));

  const int daysInMonth = DaysInMonth(month);
  // Rounds up: 30 articles take 3 days and 31 take 4. The clamp keeps the count within the days
  // the month has.
  const int dayCount = std::clamp((count + kArticlesPerDay - 1) / kArticlesPerDay, 1, daysInMonth);
  std::vector<int> days(static_cast<size_t>(daysInMonth));
  std::iota(days.begin(), days.end(), 1);
  // A partial shuffle: step i swaps one of the days not yet chosen into place i, so the first
  // dayCount entries are distinct and the rest can be cut off.
  for (int i = 0; i < dayCount; ++i) std::swap(days[static_cast<size_t>(i)], days[static_cast<size_t>(i + rng.Below(daysInMonth - i))]);
  days.resize(static_cast<size_t>(dayCount));
  std::sort(days.rbegin(), days.rend());

  int nextId = firstId;
  for (int i = 0; i < dayCount; ++i) {
    char anchor[16];
    std::snprintf(anchor, sizeof anchor, "%02d%02d%02d", days[static_cast<size_t>(i)], rng.Below(24), rng.Below(60));
    char dateKey[32];
    // Day 7 at 09:05 in December 2026 has the anchor 070905 and the key 202612-070905. RenderIndex
    // relies on this layout when it cuts an anchor out of a key.
    std::snprintf(dateKey, sizeof dateKey, "%04d%02d-%s", month.year, month.month, anchor);
    Group group{anchor, dateKey, {}};
    // The remainder goes to the first, newest days: 65 articles over 7 days make two days of 10
    // and five of 9. nextId is passed by reference, so the numbering carries on from day to day.
    FillGroup(page, group, count / dayCount + (i < count % dayCount ? 1 : 0), nextId, rng);
    page.groups.push_back(std::move(group));
  }
  return page;
}

void CSiteGenerator::FillGroup(Page& page, Group& group, int count, int& nextId, CSplitMix& rng) const {
  const auto& sources = m_pTitles->SourceNames();
  const int sourceCount = static_cast<int>(sources.size());
  int previous = -1;
  while (count > 0) {
    int source = rng.Below(sourceCount);
    // Two neighbouring blocks with the same source would read as one long run, so a repeated draw
    // moves on to the next source, wrapping at the end.
    if (source == previous) source = (source + 1) % sourceCount;
    previous = source;
    const int run = std::min(count, rng.Between(1, 4));
    // Recorded before the articles are appended, while the vector's size is still the index of the
    // block's first article.
    group.blocks.push_back(Block{source, page.articles.size(), static_cast<size_t>(run)});
    for (int i = 0; i < run; ++i) {
      const size_t index = page.articles.size();
      SiteArticle article;
      article.id = nextId++;
      article.dateKey = group.dateKey;
      article.sourceIndex = source;
      article.source = sources[static_cast<size_t>(source)];
      // The choice goes by position on the page, not by chance: 4, 15, 26 and so on up to 114 get
      // a recurring title, at most 11 a page. This test comes first, so position 59, which also
      // fits the two-line rule below, gets a recurring one.
      if (index < kRecurringLimit && index % 11 == 4) {
        article.title = m_pTitles->Recurring(rng);
      } else if (index % 13 == 7) {
        article.title = m_pTitles->TwoLine(rng);
      } else {
        article.title = m_pTitles->Ordinary(rng);
      }
      article.url = ArticleUrl(article.id);
      page.articles.push_back(std::move(article));
    }
    count -= run;
  }
}

std::string CSiteGenerator::RenderIndex(const Page& page, std::string_view title, std::string_view navigation,
                                        const std::vector<SiteArticle>& added) const {
  std::string html = PageHead(title);
  // A rough size per article that spares most of the regrowth on large pages; a longer page still
  // works.
  html.reserve(page.articles.size() * 160 + 1024);
  html += "<p>" + std::string(navigation) + "</p>\n";
  for (const Group& group : page.groups) {
    html += "<a name=" + group.anchor + "><h1>" + group.dateKey + "</h1>\n";
    for (const Block& block : group.blocks) {
      html += "<a href=\"" + m_options.baseUrl + "sites/" + std::to_string(block.sourceIndex) + "/\" class=\"s\">";
      html += m_pTitles->SourceNames()[static_cast<size_t>(block.sourceIndex)] + "</a><br>\n";
      for (size_t i = block.first; i < block.first + block.count; ++i) {
        const SiteArticle& article = page.articles[i];
        // The title goes in unescaped, because a two-line title carries its own "<br>" markup.
        html += kFullWidthSpace + article.title + "<br>\n";
        html += "<a href=\"" + article.url + "\">" + article.url + "</a><br><br>\n";
      }
    }
  }
  for (const SiteArticle& article : added) {
    // Each added article gets a heading of its own after all the regular days. The first seven
    // characters of the key are the year, the month and the dash, so the rest is the anchor:
    // 202611-010000 gives 010000.
    html += "<a name=" + article.dateKey.substr(7) + "><h1>" + article.dateKey + "</h1>\n";
    html += "<a href=\"" + m_options.baseUrl + "sites/" + std::to_string(article.sourceIndex) + "/\" class=\"s\">";
    html += article.source + "</a><br>\n";
    html += kFullWidthSpace + article.title + "<br>\n";
    html += "<a href=\"" + article.url + "\">" + article.url + "</a><br><br>\n";
  }
  html += "<p><a href=\"/start.html\">Orvantis demo</a></p>\n";
  return html + PageFoot();
}

std::string CSiteGenerator::TopUrl() const { return m_options.baseUrl + "orvantis/"; }

std::vector<SiteMonth> CSiteGenerator::ArchiveMonths() const {
  std::vector<SiteMonth> months;
  for (const Page& page : m_archives) months.push_back(page.month);
  return months;
}

std::string CSiteGenerator::ArchiveFileName(SiteMonth month) {
  char name[32];
  std::snprintf(name, sizeof name, "sa%02d%02d.html", month.year - 2000, month.month);
  return name;
}

std::string CSiteGenerator::ArticleUrl(int id) const {
  return m_options.baseUrl + "articles/" + std::to_string(id) + ".html";
}

// The first archive has no link to an earlier month and the last none to a later one. The links
// are relative, so they work only on a page served from the archive directory, where "./" is the
// top page.
std::string CSiteGenerator::ArchiveNavigation(size_t archiveIndex) const {
  std::string links;
  if (archiveIndex > 0) {
    links += "<a href=\"" + ArchiveFileName(m_archives[archiveIndex - 1].month) + "\">" + Utf8ToCp932("前の月") + "</a> ";
  }
  if (archiveIndex + 1 < m_archives.size()) {
    links += "<a href=\"" + ArchiveFileName(m_archives[archiveIndex + 1].month) + "\">" + Utf8ToCp932("次の月") + "</a> ";
  }
  return links + "<a href=\"./\">" + Utf8ToCp932("トップ") + "</a>";
}

std::string CSiteGenerator::TopPage(LineEnds ends) const {
  std::string navigation = "<a href=\"/start.html\">Start</a>";
  if (!m_archives.empty()) {
    navigation += " <a href=\"" + ArchiveFileName(m_archives.back().month) + "\">" + Utf8ToCp932("先月の記事") + "</a>";
  }
  std::string html = RenderIndex(m_top, "Orvantis", navigation);
  // Works on bytes without splitting a character, since 0x0A is never the second byte of a code
  // page 932 character. The page is rendered with LF alone, so no CR gets doubled.
  return ends == LineEnds::CrLf ? ReplaceAll(std::move(html), "\n", "\r\n") : html;
}

const CSiteGenerator::Page* CSiteGenerator::FindArchive(int year, int month) const {
  const auto it = std::find_if(m_archives.begin(), m_archives.end(),
                               [&](const Page& page) { return page.month == SiteMonth{year, month}; });
  return it == m_archives.end() ? nullptr : &*it;
}

std::optional<std::string> CSiteGenerator::ArchivePage(int year, int month, int revision) const {
  const Page* page = FindArchive(year, month);
  if (page == nullptr) return std::nullopt;
  // The page lies inside m_archives, so the pointer difference is its index, which the navigation
  // needs to find the neighbouring months.
  const auto index = static_cast<size_t>(page - m_archives.data());
  std::vector<SiteArticle> added;
  // Revisions add up: revision 2 shows the articles of revisions 1 and 2, while revision 0 adds
  // none.
  for (int r = 1; r <= revision; ++r) added.push_back(RevisedArticle(page->month, r));
  return RenderIndex(*page, "Orvantis " + MonthLabel(page->month), ArchiveNavigation(index), added);
}

std::vector<SiteArticle> CSiteGenerator::ArchiveArticles(int year, int month, int revision) const {
  const Page* page = FindArchive(year, month);
  if (page == nullptr) return {};
  std::vector<SiteArticle> articles = page->articles;
  // Appends in the same order as ArchivePage, so the list matches what that page shows for the
  // same revision.
  for (int r = 1; r <= revision; ++r) articles.push_back(RevisedArticle(page->month, r));
  return articles;
}

SiteArticle CSiteGenerator::RevisedArticle(SiteMonth month, int revision) const {
  char dateKey[32];
  std::snprintf(dateKey, sizeof dateKey, "%04d%02d-010000", month.year, month.month);
  SiteArticle article;
  article.dateKey = dateKey;
  article.sourceIndex = 0;
  article.source = m_pTitles->SourceNames().front();
  article.title = Utf8ToCp932("改訂 ") + std::to_string(revision);
  // Revision 2 of November 2026 ends in "revised/202611-2.html". The id keeps its default of 0,
  // which FindArticle never resolves.
  article.url = m_options.baseUrl + "revised/" + std::string(dateKey, 6) + "-" + std::to_string(revision) + ".html";
  return article;
}

// Ids are handed out in page order (archives oldest first, then the top page), so an id
// leads straight to its page.
const SiteArticle* CSiteGenerator::FindArticle(int id) const {
  if (id < 1) return nullptr;
  auto index = static_cast<size_t>(id - 1);
  // With no articles per archive the range test below fails for every index, so the division by
  // zero behind it is not reached.
  const auto perArchive = static_cast<size_t>(std::max(m_options.archiveArticles, 0));
  // With 30 articles per archive, id 31 has index 30 and is article 0 of the second archive.
  if (index < perArchive * m_archives.size()) return &m_archives[index / perArchive].articles[index % perArchive];
  index -= perArchive * m_archives.size();
  return index < m_top.articles.size() ? &m_top.articles[index] : nullptr;
}

std::optional<std::string> CSiteGenerator::ArticlePageTitle(int id) const {
  const SiteArticle* article = FindArticle(id);
  // Nothing means either an unknown article or a page without a title; ArticlePage calls
  // FindArticle itself to tell the two apart.
  if (article == nullptr || id % 7 == 0) return std::nullopt;
  return OneLine(article->title) + " - " + article->source;
}

std::optional<std::string> CSiteGenerator::ArticlePage(int id) const {
  const SiteArticle* article = FindArticle(id);
  if (article == nullptr) return std::nullopt;
  const std::optional<std::string> title = ArticlePageTitle(id);
  std::string html = PageHead(title.value_or(""), title.has_value());
  html += "<h1>" + article->title + "</h1>\n";
  html += "<p>" + HtmlEscape(article->source) + " " + article->dateKey + "</p>\n";
  html += "<p>" + Utf8ToCp932("この記事は生成されたデモ用の記事です。本文はありません。") + "</p>\n";
  for (int i = 1; i <= m_options.articleParagraphs; ++i) {
    html += "<p>" + Utf8ToCp932("段落 ") + std::to_string(i) + "</p>\n";
  }
  html += "<p>";
  // Asking for the next id rather than comparing with a maximum lets the links run across page
  // borders, from the oldest archive's first article to the top page's last.
  if (FindArticle(id + 1) != nullptr) html += "<a href=\"/articles/" + std::to_string(id + 1) + ".html\">Next</a> ";
  html += "<a href=\"/orvantis/\">Orvantis</a></p>\n";
  return html + PageFoot();
}

std::optional<std::string> CSiteGenerator::SourcePage(int sourceIndex) const {
  const auto& names = m_pTitles->SourceNames();
  if (sourceIndex < 0 || static_cast<size_t>(sourceIndex) >= names.size()) return std::nullopt;
  const std::string& name = names[static_cast<size_t>(sourceIndex)];
  return PageHead(name) + "<h1>" + HtmlEscape(name) + "</h1>\n<p><a href=\"/orvantis/\">Orvantis</a></p>\n" +
         PageFoot();
}

std::vector<SiteArticle> CSiteGenerator::StartPageArticles() const {
  std::vector<SiteArticle> links;
  for (const SiteArticle& article : m_top.articles) {
    if (links.size() == kStartPageLinks) return links;
    links.push_back(article);
  }
  // Reached only when the top page has too few articles. The newest archive comes first, so a top
  // page of three is filled up with the first article of the latest archive.
  for (auto page = m_archives.rbegin(); page != m_archives.rend(); ++page) {
    for (const SiteArticle& article : page->articles) {
      if (links.size() == kStartPageLinks) return links;
      links.push_back(article);
    }
  }
  return links;
}

std::string CSiteGenerator::StartPage() const {
  std::string html = PageHead("Orvantis demo");
  html += "<h1>Orvantis demo</h1>\n<ul>\n";
  html += "<li><a href=\"/orvantis/\">Orvantis " + Utf8ToCp932("トップページ") + "</a>\n";
  const std::vector<SiteArticle> links = StartPageArticles();
  for (size_t i = 0; i < links.size(); ++i) {
    // Taken from the actual number of links, so the last one opens a window even when the site has
    // fewer than kStartPageLinks articles.
    const bool popup = i + 1 == links.size();
    html += "<li><a href=\"/articles/" + std::to_string(links[i].id) + ".html\"" +
            (popup ? " target=\"_blank\"" : "") + ">" + OneLine(links[i].title) + "</a>\n";
  }
  html += "<li><a href=\"/headers\">Request headers</a>\n";
  html += "<li><a href=\"/info.dat\">info.dat</a>\n</ul>\n";
  html += "<form method=\"POST\" action=\"/form\">\n";
  html += "<input type=\"text\" name=\"name\" value=\"marvik\">\n";
  html += "<input type=\"text\" name=\"comment\" value=\"" + Utf8ToCp932("こんにちは") + "\">\n";
  html += "<input type=\"submit\" value=\"" + Utf8ToCp932("送信") + "\">\n</form>\n";
  return html + PageFoot();
}

std::string CSiteGenerator::HeadersPage(const std::vector<std::pair<std::string, std::string>>& headers) const {
  return PageHead("Request headers") + "<h1>Request headers</h1>\n<pre>\n" + PreLines(headers, ": ") + "</pre>\n" +
         PageFoot();
}

std::string CSiteGenerator::FormResultPage(const std::vector<std::pair<std::string, std::string>>& fields) const {
  return PageHead("Form received") + "<h1>Form received</h1>\n<pre>\n" + PreLines(fields, "=") + "</pre>\n" +
         PageFoot();
}

// The text serves as both title and body. The server also uses this page as the body of its
// redirects.
std::string CSiteGenerator::ErrorPage(int status, std::string_view reason) const {
  const std::string text = std::to_string(status) + " " + std::string(reason);
  return PageHead(text) + "<p><b>" + HtmlEscape(text) + "</b></p>\n" + PageFoot();
}

std::string CSiteGenerator::InfoDat(std::string_view stamp) const {
  const std::string& base = m_options.baseUrl;
  std::string text = std::string(stamp) + "\n";
  text += Utf8ToCp932("@お知らせ\n+デモ用の Orvantis サイトです(") + base + "start.html)\n";
  text += Utf8ToCp932("+アーカイブは ") + std::to_string(m_archives.size()) + Utf8ToCp932(" か月分あります\n");
  text += Utf8ToCp932("*最新の記事\n");
  for (size_t i = 0; i < std::min<size_t>(3, m_top.articles.size()); ++i) {
    text += "+" + OneLine(m_top.articles[i].title) + "(" + m_top.articles[i].url + ")\n";
  }
  text += Utf8ToCp932("*障害情報\n+表示が遅くなる問題を修正しました\n\n");
  text += "@Orvantis(" + base + "orvantis/)\n";
  text += Utf8ToCp932("+トップページ(") + base + "orvantis/)\n";
  text += Utf8ToCp932("+CR LF 版のトップページ(") + base + "crlf/)\n";
  if (!m_archives.empty()) text += Utf8ToCp932("*アーカイブ\n");
  for (size_t shown = 0; shown < std::min<size_t>(3, m_archives.size()); ++shown) {
    // Counts back from the end, because m_archives is oldest first; the defaults list November,
    // October and September 2026.
    const SiteMonth month = m_archives[m_archives.size() - 1 - shown].month;
    text += "+" + MonthLabel(month) + "(" + base + "orvantis/" + ArchiveFileName(month) + ")\n";
  }
  text += "@marvik\n+Version 1.10\n+Request headers(" + base + "headers)\n";
  return text;
}

CFillerPage CSiteGenerator::MakeFiller() const { return CFillerPage(*m_pTitles, m_options.baseUrl, m_top.month); }

std::string CSiteGenerator::BigPage(size_t bytes) const {
  CFillerPage filler = MakeFiller();
  std::string page = filler.Head();
  page.reserve(bytes + 4096);
  while (page.size() < bytes) page += filler.NextBlock();
  // The cut may fall inside a tag or a character, and even inside the head when `bytes` is small.
  // Only the exact length is promised, so no page foot is added.
  page.resize(bytes);
  return page;
}

const std::vector<std::string>& CSiteGenerator::SourceNames() const { return m_pTitles->SourceNames(); }

}  // namespace marvik::site
