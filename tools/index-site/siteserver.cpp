/*
 * Answers HTTP requests for a generated test site and can break those answers in chosen ways.
 * Register binds the control paths to handlers that change shared state (faults, info stamp,
 * validator mode, month revisions) and gives other GET and POST requests to HandleSite. HandleSite
 * logs, waits, then has Route build a Page value that leaves through SendIndexPage, ApplyFault or
 * SendPage; downloads and the members' page bypass Route and the faults. Bodies to be cut, slowed
 * or generated are httplib content providers, which run after the handler has returned and so hold
 * their data by shared_ptr. Handlers may run on several threads, hence the stamp's mutex and the
 * atomic mode.
 */
#include "tools/index-site/siteserver.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <memory>
#include <string_view>

#include "marvik/platform/codepage.h"
#include "tools/index-site/conditional.h"
#include "tools/index-site/connectionreset.h"
#include "tools/index-site/downloadbody.h"
#include "tools/index-site/faulttable.h"
#include "tools/index-site/fillerpage.h"
#include "tools/index-site/fixturepages.h"
#include "tools/index-site/headertrickle.h"
#include "tools/index-site/monthrevisions.h"
#include "tools/index-site/pagetext.h"
#include "tools/index-site/requestlog.h"
#include "tools/index-site/serveroptions.h"
#include "tools/index-site/shutdownflag.h"
#include "tools/index-site/sitegenerator.h"

namespace marvik::site {
namespace {

// Long enough for the half body sent before a reset to reach the client's socket.
constexpr auto kResetPause = std::chrono::milliseconds(50);
// Names the encoding because InfoDat returns code page 932 bytes; the control answers use a bare
// "text/plain" instead.
constexpr const char* kTextContentType = "text/plain; charset=Shift_JIS";
constexpr std::string_view kDownloadPrefix = "/download/";
constexpr long long kDefaultDownloadBytes = 1 << 20;
// The upper limit for bytes, pause-at and cut-at alike. The LL matters: shifting a 32-bit int by
// 32 is undefined.
constexpr long long kMaxDownloadBytes = 1LL << 32;
// The most one provider call produces, so that a download of any size needs little memory and the
// shutdown flag is looked at between blocks.
constexpr size_t kDownloadBlock = 64 * 1024;
// The one account of the members' page.
constexpr const char* kPrivateUser = "reader";
constexpr const char* kPrivatePassword = "orvantis";
constexpr const char* kPrivateRealm = "Orvantis members";

// httplib files the peer's address under header-like names; they were not sent by the client.
bool IsRequestHeader(const std::string& name) {
  return name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT";
}

// The whole text must be one number that fits an int: "", "12x" and an overflowing value give
// nothing. Leading zeros pass ("007" is 7), and so does a minus sign, so callers must still check
// that the number means something to them.
std::optional<int> ParseId(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// A query value in [low, high]; `fallback` when absent, nothing when malformed or outside.
std::optional<long long> NumberParam(const httplib::Request& request, const char* name, long long fallback,
                                     long long low, long long high) {
  // The fallback is returned without the range check. SendDownload relies on this: it passes -1
  // with a low of 0, so "not given" differs from every value a client can send.
  if (!request.has_param(name)) return fallback;
  const std::string text = request.get_param_value(name);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing `end` with the end of the text refuses trailing characters such as "10k"; a number
  // too large for long long shows up in `error`.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// A file name that needs no quoting in a header: letters, digits, '.', '-' and '_'.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
                              std::string_view::npos;
}

// The number between `prefix` and `suffix` of `path`, if the path has that shape.
std::optional<int> NumberBetween(std::string_view path, std::string_view prefix, std::string_view suffix) {
  // The <= demands at least one character between the two and stops them from overlapping, which
  // would make the length below wrap around. For "/sites/" with suffix "/", 7 <= 7 + 1, so there
  // is no number.
  if (path.size() <= prefix.size() + suffix.size() || !path.starts_with(prefix) || !path.ends_with(suffix)) {
    return std::nullopt;
  }
  return ParseId(path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()));
}

// Supplies the text for error pages. A status without its own case still gets a phrase: 204 gives
// "OK", 418 gives "Error".
const char* ReasonPhrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return status < 400 ? "OK" : "Error";
  }
}

CSiteServer::Page HtmlPage(std::string body) { return {200, kHtmlContentType, std::move(body), {}}; }

// Sends status, redirect target and body only. The page's etag and lastModified are not looked at
// here; SendIndexPage sets those headers before it calls this.
void SendPage(const CSiteServer::Page& page, httplib::Response& response) {
  response.status = page.status;
  if (!page.location.empty()) response.set_header("Location", page.location);
  response.set_content(page.body, page.contentType);
}

// 00:00 UTC on the first day of `month`, `more` months later.
std::time_t MonthStart(SiteMonth month, int more = 0) {
  std::tm parts{};
  // Counting months from year 0 lets the addition carry into the next year: December 2026 plus one
  // is 2026 * 12 + 11 + 1 = 24324, which divides back into year 2027, month index 0, January.
  const int index = month.year * 12 + month.month - 1 + more;
  parts.tm_year = index / 12 - 1900;
  parts.tm_mon = index % 12;
  parts.tm_mday = 1;
  // timegm reads the fields as UTC, so the published times do not depend on the machine's time
  // zone as they would with mktime.
  return timegm(&parts);
}

// Keeps an absent header apart from one sent with an empty value; get_header_value alone returns
// "" for both.
std::optional<std::string> HeaderOf(const httplib::Request& request, const char* name) {
  if (!request.has_header(name)) return std::nullopt;
  return request.get_header_value(name);
}

void PlainAnswer(httplib::Response& response, int status, const std::string& text) {
  response.status = status;
  response.set_content(text + "\n", "text/plain");
}

}  // namespace

// Renders the top page twice, once per line ending, so construction costs two full renderings and
// later requests only copy a string.
CSiteServer::CSiteServer(const CSiteGenerator& generator, CFaultTable& faults, CMonthRevisions& revisions,
                         CRequestLog& log, const CShutdownFlag& shutdown, int delayMs, std::string infoStamp,
                         ValidatorMode validators)
    : m_generator(generator),
      m_faults(faults),
      m_revisions(revisions),
      m_log(log),
      m_shutdown(shutdown),
      m_nDelayMs(delayMs),
      m_strTopPage(generator.TopPage()),
      m_strTopPageCrLf(generator.TopPage(CSiteGenerator::LineEnds::CrLf)),
      m_strInfoStamp(std::move(infoStamp)),
      m_validatorMode(validators) {}

// httplib tries the patterns in the order they were added: the control paths first, so that
// they are never logged, delayed or faulted.
void CSiteServer::Register(httplib::Server& server) {
  server.Get("/_control/fault", [this](const auto& request, auto& response) { HandleFaultControl(request, response); });
  server.Get("/_control/reset", [this](const auto&, auto& response) {
    // Touches the fault table only: the info stamp, the validator mode and the month revisions
    // keep their current values.
    m_faults.ClearAll();
    PlainAnswer(response, 200, "ok");
  });
  server.Get("/_control/info-stamp",
             [this](const auto& request, auto& response) { HandleInfoStampControl(request, response); });
  server.Get("/_control/validators",
             [this](const auto& request, auto& response) { HandleValidatorsControl(request, response); });
  server.Get("/_control/change", [this](const auto& request, auto& response) { HandleChangeControl(request, response); });
  // Catches the remaining control paths, so that a mistyped one gets a plain 404 instead of
  // falling through to the site handler and its log.
  server.Get("/_control/.*", [](const auto&, auto& response) { PlainAnswer(response, 404, "unknown control"); });
  server.Get(".*", [this](const auto& request, auto& response) { HandleSite(request, response); });
  // Control paths are registered for GET alone; a POST to one of them is handled here as a site
  // request.
  server.Post(".*", [this](const auto& request, auto& response) { HandleSite(request, response); });
}

// The path is stored as given and later looked up with request.path, so it must be written without
// a query. A missing parameter reads as "", so an absent path and an empty one get the same 400.
void CSiteServer::HandleFaultControl(const httplib::Request& request, httplib::Response& response) {
  const std::string path = request.get_param_value("path");
  const std::optional<FaultMode> mode = FaultMode::Parse(request.get_param_value("mode"));
  if (path.empty() || !mode) {
    PlainAnswer(response, 400, "need path=PATH and a valid mode");
    return;
  }
  m_faults.Set(path, *mode);
  PlainAnswer(response, 200, "ok");
}

void CSiteServer::HandleInfoStampControl(const httplib::Request& request, httplib::Response& response) {
  // Tests for presence, not for text: "text=" is accepted and sets an empty stamp.
  if (!request.has_param("text")) {
    PlainAnswer(response, 400, "need text=TEXT");
    return;
  }
  // Pairs with the lock in InfoStamp, since another thread may be copying the string for /info.dat
  // while it is replaced here.
  std::lock_guard lock(m_stampMutex);
  // The parameter is taken as UTF-8, but InfoDat expects the stamp in code page 932, so it is
  // converted once, when stored.
  m_strInfoStamp = Utf8ToCp932(request.get_param_value("text"));
  PlainAnswer(response, 200, "ok");
}

void CSiteServer::HandleValidatorsControl(const httplib::Request& request, httplib::Response& response) {
  const std::optional<ValidatorMode> mode = ParseValidatorMode(request.get_param_value("mode"));
  if (!mode) {
    PlainAnswer(response, 400, "need mode=on, ignore or off");
    return;
  }
  // Takes effect with the next index page sent; SendIndexPage reads the mode once per request.
  m_validatorMode = *mode;
  PlainAnswer(response, 200, "ok");
}

void CSiteServer::HandleChangeControl(const httplib::Request& request, httplib::Response& response) {
  SiteMonth month;
  if (!ServerOptions::ParseMonth(request.get_param_value("month"), month)) {
    PlainAnswer(response, 400, "need month=YYYY-MM");
    return;
  }
  // Nothing is rendered or thrown away here. RouteArchive asks for the month's revision on each
  // request and so picks the change up by itself. The month is not compared with the archive span.
  PlainAnswer(response, 200, "ok " + std::to_string(m_revisions.Change(month)));
}

std::string CSiteServer::InfoStamp() const {
  // The lock covers the copy made for the return value, so the caller works on its own string
  // after the lock is gone.
  std::lock_guard lock(m_stampMutex);
  return m_strInfoStamp;
}

void CSiteServer::HandleSite(const httplib::Request& request, httplib::Response& response) {
  Headers headers;
  for (const auto& [name, value] : request.headers) {
    if (IsRequestHeader(name)) headers.emplace_back(name, value);
  }
  // Logged before the delay and before any fault, so that a request shows in the log even when its
  // answer is late, broken or never sent.
  m_log.Write(request.method, request.path, headers);
  // SleepFor returns false when the server is stopping; the handler then leaves without building a
  // page.
  if (m_nDelayMs > 0 && !m_shutdown.SleepFor(std::chrono::milliseconds(m_nDelayMs))) return;

  if (request.path.starts_with(kDownloadPrefix)) {
    SendDownload(request, response);
    return;
  }
  if (request.path == "/private/") {
    SendPrivate(request, response);
    return;
  }
  // The page is built before the fault is looked up because several faults alter or cut the real
  // body. The lookup uses the path without its query, so all pages under /index.cgi share one
  // fault.
  Page page = Route(request, headers);
  if (const std::optional<FaultMode> fault = m_faults.Find(request.path)) {
    ApplyFault(*fault, std::move(page), request.remote_port, response);
  } else if (page.lastModified != 0 && page.status == 200) {
    // Validators go only with successful index pages, which are recognised by a non-zero
    // lastModified. A page under a fault takes the branch above and carries none.
    SendIndexPage(request, page, response);
  } else {
    SendPage(page, response);
  }
}

void CSiteServer::SendIndexPage(const httplib::Request& request, const Page& page, httplib::Response& response) const {
  // One read of the atomic, so that a mode change in mid-request cannot split the headers from the
  // 304 decision.
  const ValidatorMode mode = m_validatorMode;
  if (mode != ValidatorMode::kOff) {
    // Archive pages bring the tag kept with their rendering; the top pages leave it empty, so
    // theirs is computed from the body on each request.
    const std::string etag = page.etag.empty() ? EntityTag(page.body) : page.etag;
    response.set_header("ETag", etag);
    response.set_header("Last-Modified", HttpDate(page.lastModified));
    const bool unchanged = IsNotModified(HeaderOf(request, "If-None-Match"), HeaderOf(request, "If-Modified-Since"),
                                         etag, page.lastModified);
    // In the ignore mode the validators are still sent, but a client that presents them gets the
    // full page again.
    if (mode == ValidatorMode::kOn && unchanged) {
      response.status = 304;
      return;
    }
  }
  SendPage(page, response);
}

// The top page is published at the start of the month it shows and never changes.
CSiteServer::Page CSiteServer::TopIndexPage(const std::string& body) const {
  Page page = HtmlPage(body);
  // Setting this is what makes HandleSite treat the page as an index page.
  page.lastModified = MonthStart(m_generator.TopMonth());
  return page;
}

CSiteServer::Page CSiteServer::ErrorPage(int status) const {
  return {status, kHtmlContentType, m_generator.ErrorPage(status, ReasonPhrase(status)), {}};
}

// The order matters: exact paths come before the "/orvantis/" prefix test, or the top page would
// be taken for an archive file with an empty name. An article or source number that parses but is
// unknown falls through to the 404 at the end.
CSiteServer::Page CSiteServer::Route(const httplib::Request& request, const Headers& headers) const {
  const std::string& path = request.path;
  if (path == "/" || path == "/start.html") return HtmlPage(m_generator.StartPage());
  if (path == "/orvantis/") return TopIndexPage(m_strTopPage);
  if (path == "/crlf/") return TopIndexPage(m_strTopPageCrLf);
  // The index under a query form: "/index.cgi?path=/orvantis/" and the archive pages after it,
  // so that every page of the index has the same URL path.
  if (path == "/index.cgi") {
    const std::string inner = request.get_param_value("path");
    if (inner == "/orvantis/") return TopIndexPage(m_strTopPage);
    if (inner.starts_with("/orvantis/")) return RouteArchive(inner.substr(std::string_view("/orvantis/").size()));
    return ErrorPage(404);
  }
  if (path == "/orvantis") return {301, kHtmlContentType, m_generator.ErrorPage(301, "Moved Permanently"), "/orvantis/"};
  if (path == "/headers") return HtmlPage(m_generator.HeadersPage(headers));
  if (std::optional<std::string> fixture = FixturePage(path)) return HtmlPage(std::move(*fixture));
  if (path == "/info.dat") return {200, kTextContentType, m_generator.InfoDat(InfoStamp()), {}};
  if (path == "/form") {
    // Copies the parameters into the name and value list that FormResultPage takes; a field sent
    // several times keeps all its values.
    Headers fields(request.params.begin(), request.params.end());
    return HtmlPage(m_generator.FormResultPage(fields));
  }
  if (path.starts_with("/orvantis/")) return RouteArchive(path.substr(std::string_view("/orvantis/").size()));
  if (const std::optional<int> id = NumberBetween(path, "/articles/", ".html")) {
    if (std::optional<std::string> page = m_generator.ArticlePage(*id)) return HtmlPage(std::move(*page));
  }
  if (const std::optional<int> source = NumberBetween(path, "/sites/", "/")) {
    if (std::optional<std::string> page = m_generator.SourcePage(*source)) return HtmlPage(std::move(*page));
  }
  return ErrorPage(404);
}

// The members' page asks for the one account with HTTP basic authentication.
void CSiteServer::SendPrivate(const httplib::Request& request, httplib::Response& response) const {
  const auto expected = httplib::make_basic_authentication_header(kPrivateUser, kPrivatePassword);
  // The complete header value is compared, scheme included. A request without the header reads as
  // "" and gets the 401.
  if (request.get_header_value("Authorization") == expected.second) {
    SendPage(HtmlPage("<html><head><title>Members only</title></head><body><p id=\"members\">Welcome, reader.</p>"
                      "</body></html>\n"),
             response);
    return;
  }
  SendPage(ErrorPage(401), response);
  // The challenge that makes a browser ask for a user name and password; without it a 401 is just
  // an error page.
  response.set_header("WWW-Authenticate", std::string("Basic realm=\"") + kPrivateRealm + "\"");
}

// "saYYMM.html": the last two digits are the month, the ones before them the year - 2000.
// Only the file name the site itself links to is answered (no extra leading zeros).
CSiteServer::Page CSiteServer::RouteArchive(const std::string& fileName) const {
  // For "sa2611.html" the number is 2611, giving year 2000 + 26 and month 11. A year past 2099
  // simply has more digits: 10001 is January 2100.
  const std::optional<int> number = NumberBetween(fileName, "sa", ".html");
  if (number && fileName.size() >= std::string_view("sa0000.html").size()) {
    const SiteMonth month{2000 + *number / 100, *number % 100};
    // Turning the month back into a name enforces one spelling: "sa02611.html" also yields 2611,
    // but its name comes back as "sa2611.html" and does not match.
    if (CSiteGenerator::ArchiveFileName(month) == fileName) {
      // A month is published when it ends; each revision an hour later than the one before.
      const int revision = m_revisions.Revision(month);
      // The revision read above serves as cache key, rendering argument and date, so body and
      // Last-Modified agree even if the month is changed meanwhile. The result is empty for a
      // month outside the span, which ends in the 404.
      const auto rendered = m_renderedMonths.Get(
          month, revision, [&] { return m_generator.ArchivePage(month.year, month.month, revision); });
      if (rendered) {
        Page page = HtmlPage(rendered->body);
        page.etag = rendered->etag;
        // November 2026 at revision 2 is dated 1 December 2026, 00:00 UTC, plus 7200 seconds:
        // 02:00.
        page.lastModified = MonthStart(month, 1) + revision * 3600;
        return page;
      }
    }
  }
  return ErrorPage(404);
}

// Takes the page by value so that the senders can move its body out. Status, Redirect, Big,
// Endless and TrickleHeaders ignore the routed page altogether.
void CSiteServer::ApplyFault(const FaultMode& fault, Page page, int peerPort, httplib::Response& response) const {
  using Kind = FaultMode::Kind;
  switch (fault.kind) {
    case Kind::None:
      SendPage(page, response);
      return;
    case Kind::Drop:
      SendDropped(std::move(page), response);
      return;
    case Kind::Reset:
      SendReset(std::move(page), peerPort, response);
      return;
    case Kind::Endless:
      SendEndless(response);
      return;
    case Kind::Status:
      SendPage(ErrorPage(static_cast<int>(fault.number)), response);
      return;
    case Kind::Redirect:
      SendPage({302, kHtmlContentType, m_generator.ErrorPage(302, "Found"), fault.target}, response);
      return;
    case Kind::Drip:
      SendDrip(fault.number, std::move(page), response);
      return;
    case Kind::Trickle:
      // The same as Drip, but one byte at a time instead of kDripChunk.
      SendDrip(fault.number, std::move(page), response, 1);
      return;
    case Kind::TrickleHeaders:
      TrickleHeaders(peerPort, std::chrono::milliseconds(fault.number), m_shutdown);
      return;
    case Kind::Stall:
      // When the server stops during the stall, no page is set.
      if (m_shutdown.SleepFor(std::chrono::milliseconds(fault.number))) SendPage(page, response);
      return;
    case Kind::Empty:
      // Always 200, even where the routed page was an error; only its content type is kept.
      response.status = 200;
      response.set_content("", page.contentType);
      return;
    case Kind::Big:
      SendBig(fault.number, response);
      return;
    case Kind::Nul: {
      // The NUL goes to the start of the second line, or to the very start when the body has no
      // line end.
      const size_t lineEnd = page.body.find('\n');
      page.body.insert(lineEnd == std::string::npos ? 0 : lineEnd + 1, 1, '\0');
      SendPage(page, response);
      return;
    }
  }
}

// The full length is announced; the provider's refusal after half makes httplib close.
void CSiteServer::SendDropped(Page page, httplib::Response& response) const {
  // The provider runs after this function has returned and `page` is gone, so it must share
  // ownership of the body.
  auto body = std::make_shared<std::string>(std::move(page.body));
  const size_t half = body->size() / 2;
  response.status = page.status;
  response.set_content_provider(body->size(), page.contentType,
                                [body, half](size_t offset, size_t, httplib::DataSink& sink) {
                                  // For a body of 1001 bytes, 1001 are announced and 500 are
                                  // written before the refusal.
                                  if (offset < half) sink.write(body->data() + offset, half - offset);
                                  return false;
                                });
}

// Like a drop, but the connection is aborted: the client sees a reset, not an end of data.
void CSiteServer::SendReset(Page page, int peerPort, httplib::Response& response) const {
  auto body = std::make_shared<std::string>(std::move(page.body));
  const size_t half = body->size() / 2;
  response.status = page.status;
  response.set_content_provider(body->size(), page.contentType,
                                [this, body, half, peerPort](size_t offset, size_t, httplib::DataSink& sink) {
                                  // Unlike the dropped answer, this call succeeds, so httplib
                                  // calls again with offset at `half`; the wait and the reset
                                  // happen in that later call.
                                  if (offset < half) return sink.write(body->data() + offset, half - offset);
                                  // Resetting at once could discard bytes still on their way. If
                                  // the server stops during the pause, the connection is closed
                                  // without a reset.
                                  if (m_shutdown.SleepFor(kResetPause)) ResetConnection(peerPort);
                                  return false;
                                });
}

void CSiteServer::SendDrip(long long intervalMs, Page page, httplib::Response& response, size_t chunk) const {
  auto body = std::make_shared<std::string>(std::move(page.body));
  response.status = page.status;
  if (!page.location.empty()) response.set_header("Location", page.location);
  // With no bytes to pace, an empty body is answered at once, without waiting.
  if (body->empty()) {
    response.set_content("", page.contentType);
    return;
  }
  response.set_content_provider(
      body->size(), page.contentType,
      [this, body, intervalMs, chunk](size_t offset, size_t length, httplib::DataSink& sink) {
        // The wait comes before each chunk, the first included: 40 bytes in chunks of 16 at 100 ms
        // take three waits, about 300 ms, for 16, 16 and 8 bytes.
        if (!m_shutdown.SleepFor(std::chrono::milliseconds(intervalMs))) return false;
        return sink.write(body->data() + offset, std::min(length, chunk));
      });
}

void CSiteServer::SendBig(long long bytes, httplib::Response& response) const {
  response.status = 200;
  if (bytes <= 0) {
    response.set_content("", kHtmlContentType);
    return;
  }
  // The page is produced as it is sent; `pending` holds what the last block left over.
  struct State {
    CFillerPage filler;
    std::string pending;
  };
  auto state = std::make_shared<State>(State{m_generator.MakeFiller(), {}});
  // The page's head has to go out before any filler block, so it is queued as the first leftover.
  state->pending = state->filler.Head();
  response.set_content_provider(static_cast<size_t>(bytes), kHtmlContentType,
                                [this, state](size_t, size_t length, httplib::DataSink& sink) {
                                  if (m_shutdown.IsRaised()) return false;
                                  if (state->pending.empty()) state->pending = state->filler.NextBlock();
                                  // `length` is what remains of the announced size, so the page
                                  // stops at exactly `bytes`, in the middle of a block if need be.
                                  const size_t n = std::min(length, state->pending.size());
                                  if (!sink.write(state->pending.data(), n)) return false;
                                  state->pending.erase(0, n);
                                  return true;
                                });
}

// "/download/NAME?bytes=N&pause-at=K&pause-ms=MS&cut-at=C": an attachment NAME of N bytes (see
// DownloadBytes) whose Content-Length is announced at once; after K bytes the sending waits MS
// milliseconds (or until the server stops), so that a client can act on a download half done;
// after C bytes the connection closes, so that the download breaks. A request for a range is
// refused (416): a broken download stays broken rather than resume. "&disposition=VALUE" sends
// VALUE (percent-decoded, no CR or LF) as the Content-Disposition header instead, so that a test
// can offer any file name a hostile site might.
void CSiteServer::SendDownload(const httplib::Request& request, httplib::Response& response) const {
  const std::string name = request.path.substr(kDownloadPrefix.size());
  const std::optional<long long> bytes = NumberParam(request, "bytes", kDefaultDownloadBytes, 0, kMaxDownloadBytes);
  // Here -1 means "no pause", while 0 is a real value: wait before the first byte. cut-at works
  // the same way.
  const std::optional<long long> pauseAt = NumberParam(request, "pause-at", -1, 0, kMaxDownloadBytes);
  const std::optional<long long> pauseMs = NumberParam(request, "pause-ms", 0, 0, 3'600'000);
  const std::optional<long long> cutAt = NumberParam(request, "cut-at", -1, 0, kMaxDownloadBytes);
  const std::string disposition = request.has_param("disposition")
                                      ? request.get_param_value("disposition")
                                      : "attachment; filename=\"" + name + "\"";
  // A CR or LF would end the header line early and let the rest of the value pass as further
  // headers.
  const bool oneLine = disposition.find_first_of("\r\n") == std::string::npos;
  if (!IsPlainFileName(name) || !bytes || !pauseAt || !pauseMs || !cutAt || !oneLine) {
    // A bad name counts as a page that does not exist (404); with a good name, the parameters are
    // at fault (400).
    SendPage(ErrorPage(IsPlainFileName(name) ? 400 : 404), response);
    return;
  }
  if (request.has_header("Range")) {
    SendPage(ErrorPage(416), response);
    return;
  }
  response.status = 200;
  response.set_header("Content-Disposition", disposition);
  // Shared between provider calls, so that the wait happens once even if a call is repeated at the
  // same offset.
  auto paused = std::make_shared<bool>(false);
  const auto offsetOrNever = [](long long at) {
    // The largest size_t stands for "never", so the comparisons below need no separate case for an
    // absent value.
    return at < 0 ? std::numeric_limits<size_t>::max() : static_cast<size_t>(at);
  };
  const size_t stop = offsetOrNever(*pauseAt);
  const size_t cut = offsetOrNever(*cutAt);
  response.set_content_provider(
      static_cast<size_t>(*bytes), "application/octet-stream",
      [this, paused, stop, cut, pauseMs = *pauseMs](size_t offset, size_t length, httplib::DataSink& sink) {
        if (m_shutdown.IsRaised() || offset >= cut) return false;
        // Equality is enough because the blocks are trimmed to end exactly at `stop`: with
        // pause-at=100000 they are 65536 and 34464 bytes, and the next call starts at 100000.
        if (offset == stop && !*paused) {
          *paused = true;
          if (!m_shutdown.SleepFor(std::chrono::milliseconds(pauseMs))) return false;
        }
        size_t n = std::min(length, kDownloadBlock);
        // Past the pause point the trim must be skipped, as stop - offset would wrap around.
        if (offset < stop) n = std::min(n, stop - offset);
        if (offset < cut) n = std::min(n, cut - offset);
        // The bytes are produced from their offset, so no part of the attachment is kept between
        // calls.
        const std::string block = DownloadBytes(offset, n);
        return sink.write(block.data(), block.size());
      });
}

void CSiteServer::SendEndless(httplib::Response& response) const {
  auto filler = std::make_shared<CFillerPage>(m_generator.MakeFiller());
  response.status = 200;
  // Chunked, because there is no length to announce. The provider never signals completion; the
  // answer ends when the server stops or a write fails.
  response.set_chunked_content_provider(kHtmlContentType, [this, filler](size_t offset, httplib::DataSink& sink) {
    if (m_shutdown.IsRaised()) return false;
    // Offset 0 marks the first call, the one place where the page's head is sent.
    const std::string piece = offset == 0 ? filler->Head() + filler->NextBlock() : filler->NextBlock();
    return sink.write(piece.data(), piece.size());
  });
}

}  // namespace marvik::site
