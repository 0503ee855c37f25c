/*
 * Turns the command line into one ServerOptions value and holds the help text. Parse walks the
 * arguments and hands each name with the argument after it to ApplyValue, which checks the value
 * and stores it. The first pair that does not fit ends the parse with a message and no options, so
 * a caller never sees a half-filled result. Repeating --change or --fault adds to a list in
 * command-line order; for the other options that take a value, the last one given wins.
 */
#include "tools/index-site/serveroptions.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "marvik/platform/codepage.h"

namespace marvik::site {
namespace {

// Accepts a number only if it fills the whole text and lies within low and high, both included.
// The range is checked after from_chars has stored the number, so `value` may already hold an
// out-of-range result when this returns false; callers must not use it then.
template <typename T>
bool ParseNumber(std::string_view text, T low, T high, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// The fixed length makes both digits of the month necessary: "2026-07" gives 2026 and 7, while
// "2026-7" fails. The length test comes first, which keeps the index and both substr calls in
// bounds. On false, `year` may already have been overwritten.
bool ParseYearMonth(std::string_view text, int& year, int& month) {
  return text.size() == 7 && text[4] == '-' && ParseNumber(text.substr(0, 4), 1970, 9999, year) &&
         ParseNumber(text.substr(5), 1, 12, month);
}

// Applies one option that takes a value. False when the value does not fit the option.
bool ApplyValue(ServerOptions& options, std::string_view name, std::string_view value) {
  constexpr int kMaxCount = 10'000'000;
  if (name == "--port") return ParseNumber(value, 0, 65535, options.port);
  // The type is spelled out because the literal 0 and UINT64_MAX would deduce different types for
  // T. from_chars takes no minus sign for an unsigned type, so "-1" is refused rather than wrapped
  // round.
  if (name == "--seed") return ParseNumber<uint64_t>(value, 0, UINT64_MAX, options.site.seed);
  if (name == "--articles") return ParseNumber(value, 0, kMaxCount, options.site.topArticles);
  if (name == "--archive-articles") return ParseNumber(value, 0, kMaxCount, options.site.archiveArticles);
  if (name == "--article-paragraphs") return ParseNumber(value, 0, 100'000, options.site.articleParagraphs);
  if (name == "--months") return ParseNumber(value, 0, 1200, options.site.months);
  if (name == "--last-month") return ParseYearMonth(value, options.site.lastYear, options.site.lastMonth);
  if (name == "--delay-ms") return ParseNumber(value, 0, 3'600'000, options.delayMs);
  if (name == "--log") {
    options.logPath = std::string(value);
    // An empty path is refused here because main reads an empty logPath as no log at all.
    return !value.empty();
  }
  if (name == "--info-stamp") {
    // Converted once at parse time, so infoStamp holds code page 932 bytes from here on. An empty
    // text is accepted.
    options.infoStamp = Utf8ToCp932(value);
    return true;
  }
  if (name == "--validators") {
    const std::optional<ValidatorMode> mode = ParseValidatorMode(value);
    if (mode) options.validators = *mode;
    return mode.has_value();
  }
  if (name == "--change") {
    SiteMonth month;
    if (!ServerOptions::ParseMonth(value, month)) return false;
    // Duplicates are kept on purpose: main makes one change per entry, so naming a month twice
    // brings it to revision 2.
    options.changes.push_back(month);
    return true;
  }
  if (name == "--fault") {
    // The first equals sign ends the path, so the path cannot contain one but the mode can:
    // "/a=redirect:/b?x=1" gives the path "/a" and the target "/b?x=1". With nothing after the
    // sign, as in "/a=", the mode parses as Kind::None, which clears a fault set earlier for that
    // path.
    const size_t equals = value.find('=');
    if (equals == std::string_view::npos || equals == 0) return false;
    const std::optional<FaultMode> mode = FaultMode::Parse(value.substr(equals + 1));
    if (!mode) return false;
    options.faults.emplace_back(std::string(value.substr(0, equals)), *mode);
    return true;
  }
  // An unknown name ends up here and looks the same to Parse as a bad value, which is why its
  // message names both.
  return false;
}

}  // namespace

// Shares the --last-month rule, so both take the same YYYY-MM form and range. Use `month` only
// when this returns true, since a failed parse may have changed part of it.
bool ServerOptions::ParseMonth(std::string_view text, SiteMonth& month) {
  return ParseYearMonth(text, month.year, month.month);
}

std::optional<ServerOptions> ServerOptions::Parse(int argc, const char* const* argv, std::string& error) {
  ServerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    // Help takes no value, so it is handled before the check for a following argument. Parsing
    // goes on after it, and a later bad option still makes the whole parse fail.
    if (name == "--help" || name == "-h") {
      options.bHelp = true;
      continue;
    }
    // Must come before argv[i + 1] is read below. The name is not looked up here, so any last
    // argument starting with "--" is reported as missing its value, even an unknown one.
    if (i + 1 >= argc) {
      error = std::string(name.rfind("--", 0) == 0 ? "missing value for " : "unknown argument ") + argv[i];
      return std::nullopt;
    }
    if (!ApplyValue(options, name, argv[i + 1])) {
      error = "bad option or value: " + std::string(name) + " " + argv[i + 1];
      return std::nullopt;
    }
    // Steps over the value just used. A value is taken whatever it looks like: "--log --help" logs
    // to a file called "--help" and shows no help.
    ++i;
  }
  return options;
}

// Returns a string literal, so the pointer stays valid for the whole run and nobody frees it. The
// raw literal is printed as laid out, line breaks included, and ends at the first closing
// parenthesis followed by a double quote, so the text must not contain that pair. The ranges and
// modes named here are plain text: keep them in step with ApplyValue and FaultMode::Parse by hand.
const char* ServerOptions::Usage() {
  return R"(Usage: index-site [options]
Serves a generated index site on 127.0.0.1. The first line written to stdout is the site's
root URL, "http://127.0.0.1:PORT/". SIGTERM or SIGINT stops it.

  --port N              port to listen on; 0 (default) lets the kernel choose
  --seed N              seed of the generated site (default 1); same seed, same pages
  --articles N          articles on the top page (default 60)
  --archive-articles N  articles on each monthly archive page (default 30)
  --article-paragraphs N  filler paragraphs on each article page (default 0), to make it long
  --months N            archive months (default 24), ending with --last-month
  --last-month YYYY-MM  newest archive month (default 2026-11); the top page shows the next month
  --delay-ms N          wait N ms before answering each request
  --log FILE            write one JSON line per request: method, path and headers
  --info-stamp TEXT     first line of /info.dat (UTF-8; served in code page 932)
  --validators MODE     how index pages answer conditional requests, MODE one of:
      on                (default) ETag and Last-Modified on every index page, and 304 to an
                        If-None-Match or If-Modified-Since that the page still matches
      ignore            both headers, but every request answered in full
      off               neither header; conditional requests answered in full
  --change YYYY-MM      publish a new revision of that archive month (repeatable): each adds
                        the article "改訂 N" (N = 1, 2, ...) at the page's end
  --fault PATH=MODE     answer the exact path PATH with a fault (repeatable), MODE one of:
      drop              the full Content-Length, half the body, then the connection closes
      reset             the full Content-Length, half the body, then a TCP reset (RST)
      endless           200 with a chunked body that never ends
      status:N          status N (200 to 599) with a small error page
      redirect:TARGET   302 to TARGET (a path or an absolute URL)
      drip:MS           the normal answer, 16 bytes every MS milliseconds
      stall:MS          wait MS milliseconds, then the normal answer
      empty             200 with an empty body
      big:BYTES         200 with an index page of exactly BYTES bytes
      nul               the normal page with a NUL byte after its first line
      trickle:MS        the normal answer, its body 1 byte every MS milliseconds
      trickle-headers:MS  a status line, then header lines 1 byte every MS milliseconds,
                        never ending them, until the client goes away
  --help                show this text

Pages (code page 932, LF line ends unless said):
  /  /start.html        start page with links, a new-window link and a form posted to /form
  /orvantis/            top page            /orvantis/saYYMM.html  monthly archive pages
  /crlf/                the top page with CR LF line ends
  /index.cgi?path=/orvantis/  the top page under a query form; ...?path=/orvantis/saYYMM.html
                        its archive pages
  /articles/ID.html     article pages       /sites/N/              source site pages
  /headers              the request headers as received
  /private/             a members' page behind HTTP basic authentication (reader / orvantis)
  /download/NAME        an attachment NAME of generated bytes; query: bytes=N (default 1 MiB),
                        pause-at=K and pause-ms=MS (after K bytes wait MS milliseconds),
                        cut-at=C (close the connection after C bytes), disposition=VALUE
                        (the Content-Disposition header, instead of attachment NAME); no ranges (416)
  /info.dat             the notices file (text/plain)
Control (not logged, not delayed):
  /_control/fault?path=PATH&mode=MODE   set a fault; an empty or absent mode clears it
  /_control/reset                       clear every fault
  /_control/info-stamp?text=TEXT        change the first line of /info.dat
  /_control/validators?mode=MODE        switch --validators
  /_control/change?month=YYYY-MM        publish a new revision of a month (as --change)
)";
}

}  // namespace marvik::site
