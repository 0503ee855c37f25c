// The index-site server as the other tests meet it: a real process on a loopback port, its
// pages compared byte for byte with the generator's, its request log, its control paths and
// every fault mode.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "marvik/platform/codepage.h"
#include "tests/support/indexsiteprocess.h"
#include "tools/index-site/downloadbody.h"
#include "tools/index-site/sitegenerator.h"

namespace marvik::test {
namespace {

using site::CSiteGenerator;
using site::SiteOptions;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kHtml = "text/html; charset=Shift_JIS";

// A bare TCP connection, for what an HTTP client would hide: a cut body, bytes still coming.
class CRawConnection final {
 public:
  // A failed connect or a short send leaves IsConnected() false rather than throwing, so tests
  // check it before they read. The request asks for no "Connection: close", so a close seen later
  // is the server's own decision.
  CRawConnection(int port, const std::string& path) : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // MSG_NOSIGNAL turns a send to a closed peer into an error; the SIGPIPE would otherwise kill
    // the whole test program.
    m_bConnected = ::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
  }
  ~CRawConnection() { ::close(m_fd); }
  CRawConnection(const CRawConnection&) = delete;
  CRawConnection& operator=(const CRawConnection&) = delete;

  bool IsConnected() const { return m_bConnected; }
  bool IsClosedByServer() const { return m_bClosed; }
  // True when the connection ended with a TCP reset rather than an orderly close.
  bool WasReset() const { return m_bReset; }

  // Appends what arrives to Received() until the server closes, `atLeast` bytes are there
  // in all, or `timeout` passes.
  void Read(milliseconds timeout, size_t atLeast = std::string::npos) {
    const auto deadline = Clock::now() + timeout;
    char buffer[16384];
    // `atLeast` is compared with everything received, response header included, and one recv may
    // overshoot it by up to a buffer. The default can't be reached, so such a call reads until the
    // close or the time-out. Later calls append, so a test can read in stages.
    while (!m_bClosed && m_received.size() < atLeast && Clock::now() < deadline) {
      pollfd pfd{m_fd, POLLIN, 0};
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
      // The time may run out between the loop's check and this one, and less than a millisecond
      // rounds down to 0. The lower bound of 1 keeps a negative value from poll, which would take
      // it as waiting without end.
      if (::poll(&pfd, 1, static_cast<int>(std::max<long long>(left, 1))) <= 0) continue;
      const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        // recv gives 0 for an orderly close and -1 with ECONNRESET for a reset. Both end the
        // reading, and this flag alone tells them apart.
        m_bReset = n < 0 && errno == ECONNRESET;
        m_bClosed = true;
      } else {
        m_received.append(buffer, static_cast<size_t>(n));
      }
    }
  }

  const std::string& Received() const { return m_received; }
  std::string Head() const { return m_received.substr(0, m_received.find("\r\n\r\n") + 4); }
  // The raw bytes after the blank line, or nothing while the header is incomplete. Chunked answers
  // keep their chunk sizes in here, so exact comparisons suit answers with a Content-Length.
  std::string Body() const {
    const size_t end = m_received.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : m_received.substr(end + 4);
  }

 private:
  int m_fd;
  bool m_bConnected = false;
  bool m_bClosed = false;
  bool m_bReset = false;
  std::string m_received;
};

// Each call makes a new client, so an account, a redirect setting or a kept connection does not
// pass from one test to another. A short `readTimeout` lets a test give up on a server that sends
// nothing.
std::unique_ptr<httplib::Client> Client(const CIndexSiteProcess& site, milliseconds readTimeout = milliseconds(10000)) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", site.Port());
  client->set_connection_timeout(std::chrono::seconds(5));
  client->set_read_timeout(readTimeout);
  return client;
}

// Matches don't overlap, as the search goes on behind each one. `part` must not be empty, or the
// search would find the same place again and again.
size_t Count(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Takes lines that end in a line feed; a last line still being written is left out instead of
// being returned cut.
std::vector<std::string> LogLines(const CIndexSiteProcess& site) {
  std::vector<std::string> lines;
  const std::string log = site.ReadLog();
  for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(log.substr(start, end - start));
  }
  return lines;
}

// One server for the suite (starting one takes a few milliseconds, but most tests need no
// fresh one); each test starts without faults and with the default stamp.
class IndexSiteTest : public ::testing::Test {
 protected:
  // The site comes first because its URL holds a port known only once it runs. The generator gets
  // that URL and defaults for the rest, matching a server started without options, so both should
  // produce the same bytes.
  static void SetUpTestSuite() {
    s_pSite = new CIndexSiteProcess();
    SiteOptions options;
    options.baseUrl = s_pSite->Url();
    s_pExpected = new CSiteGenerator(options);
  }
  static void TearDownTestSuite() {
    delete s_pExpected;
    delete s_pSite;
  }
  // A fault left by one test would reach the next through the shared server. The asserts stop a
  // test here when the server is gone. Tests that switch validators or publish months start a
  // server of their own instead of changing this one.
  void SetUp() override {
    ASSERT_TRUE(s_pSite->IsRunning());
    ASSERT_TRUE(s_pSite->ClearFaults());
    ASSERT_TRUE(s_pSite->SetInfoStamp(CSiteGenerator::DefaultInfoStamp()));
  }

  static CIndexSiteProcess& Site() { return *s_pSite; }
  static const CSiteGenerator& Expected() { return *s_pExpected; }

 private:
  static inline CIndexSiteProcess* s_pSite = nullptr;
  static inline CSiteGenerator* s_pExpected = nullptr;
};

TEST_F(IndexSiteTest, PrintsItsLoopbackUrlFirst) {
  EXPECT_EQ(Site().Url(), "http://127.0.0.1:" + std::to_string(Site().Port()) + "/");
  EXPECT_GT(Site().Port(), 0);
}

TEST_F(IndexSiteTest, ServesTheGeneratedPagesInCodePage932) {
  const CSiteGenerator& site = Expected();
  const std::string notFound = site.ErrorPage(404, "Not Found");
  // The rows go to both edges of what is served. Archives run from 2024-12 to 2026-11, so the
  // months on either side are 404, and article 780 is there while 781 is not. index.cgi must give
  // the same bytes as the path it is asked for, and the same 404 page when that path is missing or
  // left out.
  struct Case {
    const char* path;
    int status;
    const char* contentType;
    std::string body;
  } const cases[] = {
      {"/orvantis/", 200, kHtml, site.TopPage()},
      {"/crlf/", 200, kHtml, site.TopPage(CSiteGenerator::LineEnds::CrLf)},
      {"/index.cgi?path=/orvantis/", 200, kHtml, site.TopPage()},
      {"/index.cgi?path=/orvantis/sa2611.html", 200, kHtml, *site.ArchivePage(2026, 11)},
      {"/index.cgi?path=/orvantis/sa2612.html", 404, kHtml, notFound},
      {"/index.cgi", 404, kHtml, notFound},
      {"/orvantis/sa2611.html", 200, kHtml, *site.ArchivePage(2026, 11)},
      {"/orvantis/sa2412.html", 200, kHtml, *site.ArchivePage(2024, 12)},
      {"/articles/1.html", 200, kHtml, *site.ArticlePage(1)},
      {"/articles/780.html", 200, kHtml, *site.ArticlePage(780)},
      {"/sites/3/", 200, kHtml, *site.SourcePage(3)},
      {"/", 200, kHtml, site.StartPage()},
      {"/start.html", 200, kHtml, site.StartPage()},
      {"/info.dat", 200, "text/plain; charset=Shift_JIS", site.InfoDat(CSiteGenerator::DefaultInfoStamp())},
      {"/orvantis/sa2411.html", 404, kHtml, notFound},   // before the span
      {"/orvantis/sa2612.html", 404, kHtml, notFound},   // the top page's month has no archive
      {"/orvantis/sa02611.html", 404, kHtml, notFound},  // not the site's own spelling
      {"/orvantis/sa2613.html", 404, kHtml, notFound},
      {"/articles/781.html", 404, kHtml, notFound},
      {"/crlf/sa2611.html", 404, kHtml, notFound},
      {"/no/such/page", 404, kHtml, notFound},
  };
  // One client serves all rows, so an answer with a wrong length would also upset the rows after
  // it if the connection is kept.
  auto client = Client(Site());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const httplib::Result result = client->Get(c.path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->get_header_value("Content-Type"), c.contentType);
    EXPECT_EQ(result->body, c.body);
  }
  // The error page is a real page with a title but without the ending of an article's address
  // line, so a parser that looks for articles finds none in it.
  EXPECT_NE(notFound.find("<title>"), std::string::npos);
  EXPECT_EQ(notFound.find("</a><br><br>"), std::string::npos);
}

// Two months ending in 2025-01 are 2024-12 and 2025-01, so the span crosses a year and sa2411
// falls just before it. The stamp goes in as UTF-8 and has to come back as code page 932.
TEST(IndexSiteOptionsTest, CommandLineShapesTheSite) {
  CIndexSiteProcess site({"--seed", "9", "--articles", "12", "--archive-articles", "5", "--months", "2",
                          "--last-month", "2025-01", "--info-stamp", "更新 1.2"});
  ASSERT_TRUE(site.IsRunning());
  SiteOptions options;
  options.seed = 9;
  options.topArticles = 12;
  options.archiveArticles = 5;
  options.months = 2;
  options.lastYear = 2025;
  options.lastMonth = 1;
  options.baseUrl = site.Url();
  const CSiteGenerator expected(options);
  EXPECT_EQ(site.Get("/orvantis/"), expected.TopPage());
  // ArchivePage returns an optional, and comparing it with a string fails when it is empty. A page
  // the generator lacks therefore shows up as a failed expectation, not as a crash.
  EXPECT_EQ(site.Get("/orvantis/sa2412.html"), expected.ArchivePage(2024, 12));
  EXPECT_EQ(site.Get("/orvantis/sa2501.html"), expected.ArchivePage(2025, 1));
  int status = 0;
  site.Get("/orvantis/sa2411.html", &status);
  EXPECT_EQ(status, 404);
  EXPECT_EQ(site.Get("/info.dat"), expected.InfoDat(Utf8ToCp932("更新 1.2")));
}

TEST(IndexSiteOptionsTest, BadOptionsStopTheStart) {
  // One way each to be wrong: an unknown mode, a status out of range, a missing number, a negative
  // size, a missing target and no "=" at all. A server that exits closes its pipe, so the
  // constructor returns without its full wait. Each of these also prints "index-site did not
  // start" to stderr, which is expected here.
  for (const char* fault : {"/x=explode", "/x=status:99", "/x=drip:", "/x=big:-1", "/x=redirect:", "novalue"}) {
    SCOPED_TRACE(fault);
    const CIndexSiteProcess site({"--fault", fault});
    EXPECT_FALSE(site.IsRunning());
  }
  const CIndexSiteProcess badMonth({"--last-month", "2026-13"});
  EXPECT_FALSE(badMonth.IsRunning());
}

TEST_F(IndexSiteTest, HeadersPageEchoesTheRequestHeadersEscaped) {
  const httplib::Result result = Client(Site())->Get("/headers", {{"X-Marvik-Probe", "a<b> & c"}});
  ASSERT_TRUE(result);
  EXPECT_NE(result->body.find("<title>Request headers</title>"), std::string::npos);
  // The line feeds on both sides make this match a whole line, so the value must be escaped
  // completely and carry nothing extra. REMOTE_ADDR is no header the client sent and must not be
  // listed.
  EXPECT_NE(result->body.find("\nX-Marvik-Probe: a&lt;b&gt; &amp; c\n"), std::string::npos);
  EXPECT_EQ(result->body.find("REMOTE_ADDR"), std::string::npos);
}

TEST_F(IndexSiteTest, RequestLogHasOneJsonLinePerSiteRequest) {
  auto client = Client(Site());
  // The agent text holds quotes and a backslash, the characters JSON has to escape: `"log"` is
  // logged as `\"log\"` and `\1` as `\\1`.
  ASSERT_TRUE(client->Get("/orvantis/sa2610.html", {{"User-Agent", "Marvik \"log\" test\\1"}}));
  ASSERT_TRUE(client->Post("/form", httplib::Params{{"name", "logged"}}));
  // Makes sure there has been a control request, so that its absence from the log means something.
  // The fault on this unused path goes away in the next SetUp.
  ASSERT_TRUE(Site().SetFault("/unused", "empty"));

  const std::vector<std::string> lines = LogLines(Site());
  bool sawGet = false, sawPost = false;
  // The log belongs to the whole suite and may hold requests of other tests, so the loop looks for
  // the two lines it needs and counts nothing.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.front(), '{');
    EXPECT_EQ(line.back(), '}');
    EXPECT_EQ(line.find("/_control"), std::string::npos) << "control requests are not logged";
    // The member order and the lack of spaces matter beyond this test: RequestCount() and
    // PagesInLog() find requests by the literal text `"path":"...`.
    if (line.starts_with(R"({"method":"GET","path":"/orvantis/sa2610.html","headers":{)")) {
      sawGet = true;
      EXPECT_NE(line.find(R"("User-Agent":"Marvik \"log\" test\\1")"), std::string::npos) << line;
      EXPECT_NE(line.find(R"("Host":"127.0.0.1:)"), std::string::npos) << line;
    }
    sawPost |= line.starts_with(R"({"method":"POST","path":"/form",)");
  }
  EXPECT_TRUE(sawGet);
  EXPECT_TRUE(sawPost);
}

TEST_F(IndexSiteTest, FormEchoesThePostedFields) {
  // The client sends the fields URL-encoded. The server has to decode them and then escape them
  // for HTML, so the "&" in "a b&c" comes back as "&amp;" and the space as a space.
  const httplib::Result result = Client(Site())->Post("/form", httplib::Params{{"name", "marvik"}, {"comment", "a b&c"}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_NE(result->body.find("<title>Form received</title>"), std::string::npos);
  EXPECT_NE(result->body.find("\nname=marvik\n"), std::string::npos);
  EXPECT_NE(result->body.find("\ncomment=a b&amp;c\n"), std::string::npos);
}

TEST_F(IndexSiteTest, InfoStampChangesWhileRunning) {
  // An ASCII stamp, one that changes its bytes in code page 932, and an empty one. The empty stamp
  // is a value like the others and must yield the page generated from an empty stamp.
  for (const char* stamp : {"2027/01/15 marvik 1.11", "お知らせ更新", ""}) {
    SCOPED_TRACE(stamp);
    ASSERT_TRUE(Site().SetInfoStamp(stamp));
    EXPECT_EQ(Site().Get("/info.dat"), Expected().InfoDat(Utf8ToCp932(stamp)));
  }
}

TEST_F(IndexSiteTest, StatusFaultAnswersAnErrorPageWithThatStatus) {
  // The 200 is deliberate: an error page can arrive with a status of success, and then just the
  // body shows that it holds no articles.
  for (int status : {500, 503, 404, 403, 200}) {
    SCOPED_TRACE(status);
    ASSERT_TRUE(Site().SetFault("/orvantis/", "status:" + std::to_string(status)));
    int got = 0;
    const std::string body = Site().Get("/orvantis/", &got);
    EXPECT_EQ(got, status);
    EXPECT_NE(body.find("<title>" + std::to_string(status) + " "), std::string::npos);
    EXPECT_EQ(body.find("</a><br><br>"), std::string::npos);
  }
  // Other paths are not touched.
  EXPECT_EQ(Site().Get("/orvantis/sa2611.html"), Expected().ArchivePage(2026, 11));
}

TEST_F(IndexSiteTest, RedirectFaultPointsElsewhereOrInALoop) {
  ASSERT_TRUE(Site().SetFault("/moved", "redirect:/orvantis/"));
  // An absolute target needs the URL of this run, since the port changes from run to run. The
  // fault on "/moved" covers the relative form.
  ASSERT_TRUE(Site().SetFault("/moved-away", "redirect:" + Site().Url() + "orvantis/sa2611.html"));
  ASSERT_TRUE(Site().SetFault("/loop", "redirect:/loop"));
  auto client = Client(Site());
  const httplib::Result moved = client->Get("/moved");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->status, 302);
  EXPECT_EQ(moved->get_header_value("Location"), "/orvantis/");

  // The client does not follow redirects by default, which is what let the 302 and its Location be
  // seen above. From here on it does, so the order of these requests matters.
  client->set_follow_location(true);
  const httplib::Result followed = client->Get("/moved");
  ASSERT_TRUE(followed);
  EXPECT_EQ(followed->body, Expected().TopPage());
  const httplib::Result absolute = client->Get("/moved-away");
  ASSERT_TRUE(absolute);
  EXPECT_EQ(absolute->body, Expected().ArchivePage(2026, 11));
  const httplib::Result loop = client->Get("/loop");
  EXPECT_FALSE(loop);
  // The loop has no end on the server's side; the client gives up at its own redirect limit, and
  // the error code tells that from a broken connection.
  EXPECT_EQ(loop.error(), httplib::Error::ExceedRedirectCount);
}

TEST_F(IndexSiteTest, EmptyAndBigFaultsSetTheBodySize) {
  ASSERT_TRUE(Site().SetFault("/orvantis/", "empty"));
  ASSERT_TRUE(Site().SetFault("/big.html", "big:300000"));
  auto client = Client(Site());
  const httplib::Result empty = client->Get("/orvantis/");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 200);
  // An empty body is announced as length 0, so the client knows the answer is complete and not cut
  // off.
  EXPECT_EQ(empty->get_header_value("Content-Length"), "0");
  EXPECT_TRUE(empty->body.empty());

  const httplib::Result big = client->Get("/big.html");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 200);
  EXPECT_EQ(big->body.size(), 300000u);
  EXPECT_TRUE(big->body.starts_with("<html>\n"));
  // The size alone could be met by padding. More than a thousand address lines show that the page
  // is made of articles a parser has to work through.
  EXPECT_GT(Count(big->body, "</a><br><br>\n"), 1000u);
  EXPECT_EQ(big->body, Expected().BigPage(300000));
}

TEST_F(IndexSiteTest, DropAndResetFaultsAnnounceTheWholePageAndSendHalf) {
  const struct {
    const char* fault;
    bool reset;
  } cases[] = {{"drop", false}, {"reset", true}};
  const std::string page = Expected().TopPage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // Setting a fault on a path that has one replaces it, so the second round needs no clearing.
    ASSERT_TRUE(Site().SetFault("/orvantis/", c.fault));
    CRawConnection connection(Site().Port(), "/orvantis/");
    ASSERT_TRUE(connection.IsConnected());
    // Reads until the server closes; the five seconds are just an upper limit. An HTTP client
    // would report an error here and hide both the half body and the kind of close.
    connection.Read(milliseconds(5000));
    EXPECT_TRUE(connection.IsClosedByServer());
    EXPECT_EQ(connection.WasReset(), c.reset);
    EXPECT_NE(connection.Head().find("Content-Length: " + std::to_string(page.size()) + "\r\n"), std::string::npos)
        << connection.Head();
    // The division rounds down: a page of 1001 bytes would send 500 while the header still says
    // 1001.
    EXPECT_EQ(connection.Body(), page.substr(0, page.size() / 2));
  }
  // A reset connection takes nothing else with it.
  EXPECT_EQ(Site().Get("/orvantis/sa2611.html"), Expected().ArchivePage(2026, 11));
}

TEST_F(IndexSiteTest, EndlessFaultKeepsSendingWhileOtherRequestsAreAnswered) {
  ASSERT_TRUE(Site().SetFault("/orvantis/", "endless"));
  // The vector keeps all three connections open to the end of the test, so the timed request below
  // runs while they still hold the server.
  std::vector<std::unique_ptr<CRawConnection>> endless;
  for (int i = 0; i < 3; ++i) {
    endless.push_back(std::make_unique<CRawConnection>(Site().Port(), "/orvantis/"));
    // Stops once a mebibyte is there, header and chunk sizes included. A server still connected
    // after that much has not taken the page for finished.
    endless.back()->Read(milliseconds(5000), 1 << 20);
    EXPECT_GE(endless.back()->Received().size(), size_t{1} << 20);
    EXPECT_FALSE(endless.back()->IsClosedByServer());
  }
  const CRawConnection& first = *endless.front();
  EXPECT_NE(first.Head().find("Transfer-Encoding: chunked\r\n"), std::string::npos);
  EXPECT_GT(Count(first.Body(), "</a><br><br>\n"), 1000u);

  // The endless answers hold their threads; the site still answers at once.
  const auto start = Clock::now();
  EXPECT_EQ(Site().Get("/orvantis/sa2611.html"), Expected().ArchivePage(2026, 11));
  EXPECT_LT(Clock::now() - start, milliseconds(1000));
}

TEST_F(IndexSiteTest, DripFaultSendsTheNormalPageSlowly) {
  ASSERT_TRUE(Site().SetFault("/articles/1.html", "drip:10"));
  const std::string page = *Expected().ArticlePage(1);
  CRawConnection connection(Site().Port(), "/articles/1.html");
  connection.Read(milliseconds(100));
  // The page comes in pieces of 16 bytes, one each 10 ms. In 100 ms that makes ten pieces and one
  // sent at the start, 11 * 16 = 176 bytes at most.
  EXPECT_LE(connection.Body().size(), 16u * 11) << "more than one piece per interval";
  EXPECT_FALSE(connection.IsClosedByServer());

  const auto start = Clock::now();
  const httplib::Result result = Client(Site())->Get("/articles/1.html");
  const auto elapsed = Clock::now() - start;
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, page);
  // The lower bound counts full pieces: a page of 800 bytes has 50 of them and takes at least 500
  // ms. The client still gets the normal page, as the slowness changes no byte.
  EXPECT_GE(elapsed, milliseconds(10 * static_cast<long long>(page.size() / 16)));
}

TEST_F(IndexSiteTest, StallFaultSendsNothingUntilItsTimeIsUp) {
  ASSERT_TRUE(Site().SetFault("/orvantis/sa2611.html", "stall:400"));
  // The client's 150 ms run out well before the 400 ms of the stall, so there is no result at all.
  // The second client has the default ten seconds and gets the usual page after the wait.
  const httplib::Result impatient = Client(Site(), milliseconds(150))->Get("/orvantis/sa2611.html");
  EXPECT_FALSE(impatient);

  const auto start = Clock::now();
  const httplib::Result patient = Client(Site())->Get("/orvantis/sa2611.html");
  ASSERT_TRUE(patient);
  EXPECT_GE(Clock::now() - start, milliseconds(400));
  EXPECT_EQ(patient->body, Expected().ArchivePage(2026, 11));
}

TEST_F(IndexSiteTest, DownloadSendsTheAnnouncedBytesAsAnAttachment) {
  auto client = Client(Site());
  // An odd size, so that the last piece sent is not a round block. Without `bytes` the length is 1
  // << 20, 1048576 bytes.
  const httplib::Result sized = client->Get("/download/big.bin?bytes=300001");
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->status, 200);
  EXPECT_EQ(sized->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(sized->get_header_value("Content-Disposition"), "attachment; filename=\"big.bin\"");
  EXPECT_EQ(sized->body, site::DownloadBytes(0, 300001));
  const httplib::Result plain = client->Get("/download/x.dat");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->body.size(), 1u << 20);
  const httplib::Result range = client->Get("/download/x.dat", {{"Range", "bytes=100-"}});
  ASSERT_TRUE(range);
  // Ranges are refused outright, so a client that tries to resume a download must cope with a 416.
  EXPECT_EQ(range->status, 416);

  // A name the site does not accept, or none, is a missing page (404), while a good name with a
  // bad number is a bad request (400).
  const struct {
    const char* path;
    int status;
  } refused[] = {{"/download/a%20b.bin", 404}, {"/download/", 404}, {"/download/a.bin?bytes=-1", 400},
                 {"/download/a.bin?pause-at=x", 400}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    const httplib::Result result = client->Get(c.path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
  }
}

// A test can make the site offer any name: the header comes verbatim, percent-decoded, and a
// value that would end the header line is refused.
TEST_F(IndexSiteTest, DownloadSendsTheDispositionAsked) {
  auto client = Client(Site());
  const httplib::Result hostile =
      client->Get("/download/x.bin?bytes=10&disposition=attachment%3B%20filename%3D%22..%2F.config%2Fa%01b%22");
  ASSERT_TRUE(hostile);
  EXPECT_EQ(hostile->status, 200);
  // The literal is split after \x01 because a hex escape takes all hex digits that follow: "\x01b"
  // would be the single byte 0x1B.
  EXPECT_EQ(hostile->get_header_value("Content-Disposition"), "attachment; filename=\"../.config/a\x01" "b\"");
  EXPECT_EQ(hostile->body, site::DownloadBytes(0, 10));
  // %0D%0A decodes to CR LF, which would end the header line and make the rest a header of its
  // own.
  const httplib::Result split = client->Get("/download/x.bin?disposition=attachment%0D%0AX-Evil%3A%201");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->status, 400);
}

// The pause holds the body at its offset while the full length stands announced; the cut ends
// the connection there.
TEST_F(IndexSiteTest, DownloadPausesOrBreaksAtItsOffset) {
  // The pause of a minute is far longer than the test, so the body can't go on while it is being
  // looked at.
  CRawConnection held(Site().Port(), "/download/held.bin?bytes=200000&pause-at=70000&pause-ms=60000");
  ASSERT_TRUE(held.IsConnected());
  held.Read(milliseconds(5000), 70000);
  // The read before this one counts the header within its 70000 bytes and may stop short of the
  // body's 70000. This one collects the rest, and its 200 ms also show that nothing beyond the
  // offset arrives.
  held.Read(milliseconds(200));
  EXPECT_FALSE(held.IsClosedByServer());
  EXPECT_NE(held.Head().find("Content-Length: 200000\r\n"), std::string::npos) << held.Head();
  EXPECT_EQ(held.Body(), site::DownloadBytes(0, 70000));

  CRawConnection cut(Site().Port(), "/download/cut.bin?bytes=200000&cut-at=90000");
  ASSERT_TRUE(cut.IsConnected());
  cut.Read(milliseconds(5000));
  EXPECT_TRUE(cut.IsClosedByServer());
  // Exactly 90000 of the announced 200000 bytes, so what was sent before the cut arrived in full.
  EXPECT_EQ(cut.Body(), site::DownloadBytes(0, 90000));
}

TEST_F(IndexSiteTest, PrivatePageAsksForTheAccount) {
  auto client = Client(Site());
  const httplib::Result anonymous = client->Get("/private/");
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->status, 401);
  EXPECT_EQ(anonymous->get_header_value("WWW-Authenticate"), "Basic realm=\"Orvantis members\"");
  // The account stays with the client for its later requests, so the request without one had to
  // come first. A wrong password gets the same 401 as none.
  client->set_basic_auth("reader", "wrong");
  const httplib::Result wrong = client->Get("/private/");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 401);
  client->set_basic_auth("reader", "orvantis");
  const httplib::Result member = client->Get("/private/");
  ASSERT_TRUE(member);
  EXPECT_EQ(member->status, 200);
  EXPECT_NE(member->body.find("<title>Members only</title>"), std::string::npos);
}

TEST_F(IndexSiteTest, FaultsAreClearedOneByOneOrAllAtOnce) {
  ASSERT_TRUE(Site().SetFault("/orvantis/", "status:500"));
  // A different status from the first fault, so the number in an answer tells which of the two is
  // still set.
  ASSERT_TRUE(Site().SetFault("/info.dat", "status:501"));
  int status = 0;
  // An empty mode takes away the fault of this path alone; the next two requests show that the
  // other one stays until ClearFaults().
  ASSERT_TRUE(Site().SetFault("/orvantis/", ""));
  Site().Get("/orvantis/", &status);
  EXPECT_EQ(status, 200);
  Site().Get("/info.dat", &status);
  EXPECT_EQ(status, 501);
  ASSERT_TRUE(Site().ClearFaults());
  Site().Get("/info.dat", &status);
  EXPECT_EQ(status, 200);
  // A refused mode makes the control request answer something other than 200, which SetFault
  // returns as false.
  for (const char* bad : {"explode", "status:99", "stall:x", "big:"}) EXPECT_FALSE(Site().SetFault("/x", bad)) << bad;
}

TEST(IndexSiteOptionsTest, FaultsFromTheCommandLine) {
  CIndexSiteProcess site({"--fault", "/orvantis/=status:503", "--fault", "/info.dat=empty"});
  ASSERT_TRUE(site.IsRunning());
  int status = 0;
  site.Get("/orvantis/", &status);
  EXPECT_EQ(status, 503);
  // Get() also returns an empty string when the request fails, but then the status is 0. The 200
  // shows that the empty body is the fault's answer.
  EXPECT_EQ(site.Get("/info.dat", &status), "");
  EXPECT_EQ(status, 200);
}

TEST(IndexSiteOptionsTest, DelayHoldsSiteRequestsButNotControlRequests) {
  // The delay holds back site pages but must not slow the control calls, or each SetUp and fault
  // change would cost 300 ms. The same limit is used as a lower bound for the page and an upper
  // bound for the control request.
  CIndexSiteProcess site({"--delay-ms", "300"});
  ASSERT_TRUE(site.IsRunning());
  auto start = Clock::now();
  int status = 0;
  site.Get("/orvantis/", &status);
  EXPECT_EQ(status, 200);
  EXPECT_GE(Clock::now() - start, milliseconds(300));
  start = Clock::now();
  EXPECT_TRUE(site.ClearFaults());
  EXPECT_LT(Clock::now() - start, milliseconds(300));
}

TEST(IndexSiteOptionsTest, StopsPromptlyWithConnectionsOpen) {
  auto site = std::make_unique<CIndexSiteProcess>(std::vector<std::string>{"--fault", "/orvantis/=endless"});
  ASSERT_TRUE(site->IsRunning());
  // Copied now, because the object is gone when the port is tried again at the end.
  const int port = site->Port();
  CRawConnection endless(port, "/orvantis/");
  // Waits until the endless answer is really flowing, so that the stop meets a connection in the
  // middle of a send. The client below adds the other case, a kept connection with no request on
  // it.
  endless.Read(milliseconds(2000), 100000);
  ASSERT_GE(endless.Received().size(), 100000u);
  httplib::Client keptAlive("127.0.0.1", port);
  keptAlive.set_keep_alive(true);
  ASSERT_TRUE(keptAlive.Get("/start.html"));

  // The process object waits 3 s before it kills; a prompt stop is well within that.
  const auto start = Clock::now();
  // The destructor sends SIGTERM and waits for the process to be reaped, so a connect afterwards
  // finds nothing listening.
  site.reset();
  EXPECT_LT(Clock::now() - start, milliseconds(2500));
  CRawConnection after(port, "/");
  EXPECT_FALSE(after.IsConnected());
}

}  // namespace
}  // namespace marvik::test

namespace marvik::test {
namespace {

// The answer to a GET of `path` with `headers`: status, ETag, Last-Modified and body.
struct Answer {
  int status = 0;
  std::string etag;
  std::string lastModified;
  std::string body;
};

Answer Ask(const CIndexSiteProcess& site, const std::string& path, const httplib::Headers& headers = {}) {
  const httplib::Result result = Client(site)->Get(path.c_str(), headers);
  // A request that fails gives status 0 and empty fields, which no expected status matches. A
  // header that is absent reads as an empty string, and the tests use that for "not sent".
  if (!result) return {};
  return {result->status, result->get_header_value("ETag"), result->get_header_value("Last-Modified"), result->body};
}

TEST(IndexSiteValidatorsTest, IndexPagesAnswerConditionalRequests) {
  CIndexSiteProcess site;
  ASSERT_TRUE(site.IsRunning());
  for (const char* path : {"/orvantis/", "/crlf/", "/orvantis/sa2611.html", "/index.cgi?path=/orvantis/sa2611.html"}) {
    SCOPED_TRACE(path);
    const Answer page = Ask(site, path);
    // The tag and the date of this plain answer feed the conditional requests below, so without
    // them the table would test nothing.
    ASSERT_EQ(page.status, 200);
    ASSERT_FALSE(page.etag.empty());
    ASSERT_FALSE(page.lastModified.empty());
    const std::string& tag = page.etag;
    // If-None-Match matches on the tag itself, a weak form of it, a list that holds it, or "*". A
    // date as new as the page's or newer also gives 304, and one that can't be parsed is ignored.
    // When both headers are sent the tag decides, so a foreign tag gets the full page even with a
    // matching date.
    const struct {
      const char* name;
      httplib::Headers headers;
      int status;
    } cases[] = {
        {"its tag", {{"If-None-Match", tag}}, 304},
        {"its tag, weak", {{"If-None-Match", "W/" + tag}}, 304},
        {"a list holding it", {{"If-None-Match", "\"other\", " + tag}}, 304},
        {"any tag", {{"If-None-Match", "*"}}, 304},
        {"another tag", {{"If-None-Match", "\"other\""}}, 200},
        {"its date", {{"If-Modified-Since", page.lastModified}}, 304},
        {"a later date", {{"If-Modified-Since", "Fri, 31 Dec 2100 23:59:59 GMT"}}, 304},
        {"an earlier date", {{"If-Modified-Since", "Sat, 01 Jan 2000 00:00:00 GMT"}}, 200},
        {"no date", {{"If-Modified-Since", "yesterday"}}, 200},
        {"another tag decides over the date",
         {{"If-None-Match", "\"other\""}, {"If-Modified-Since", page.lastModified}}, 200},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const Answer answer = Ask(site, path, c.headers);
      EXPECT_EQ(answer.status, c.status);
      // A 304 repeats the validators of the full answer, though it has no body.
      EXPECT_EQ(answer.etag, tag);
      EXPECT_EQ(answer.lastModified, page.lastModified);
      EXPECT_EQ(answer.body, c.status == 304 ? std::string() : page.body);
    }
  }
  // Only index pages carry validators, and never an error page or a fault's answer.
  ASSERT_TRUE(site.SetFault("/orvantis/sa2610.html", "status:503"));
  for (const char* path : {"/articles/1.html", "/orvantis/sa2612.html", "/orvantis/sa2610.html", "/info.dat"}) {
    SCOPED_TRACE(path);
    // "*" matches whatever page has a tag, so this is the request most likely to draw a 304 from
    // an answer that should have no validators.
    const Answer answer = Ask(site, path, {{"If-None-Match", "*"}});
    EXPECT_NE(answer.status, 304);
    EXPECT_EQ(answer.etag, "");
    EXPECT_EQ(answer.lastModified, "");
  }
}

TEST(IndexSiteValidatorsTest, ModesAndChangedMonths) {
  // A server of its own, because revisions and the validator mode would change the pages the
  // shared one is compared by.
  CIndexSiteProcess site({"--change", "2026-11", "--validators", "ignore"});
  ASSERT_TRUE(site.IsRunning());
  SiteOptions options;
  options.baseUrl = site.Url();
  const CSiteGenerator expected(options);
  const std::string path = "/orvantis/sa2611.html";

  // --change published revision 1; --validators ignore answers in full, with validators.
  const Answer first = Ask(site, path);
  EXPECT_EQ(first.body, *expected.ArchivePage(2026, 11, 1));
  // Called without a revision, the generator gives the month as it was before a change. The two
  // must differ, or the comparison above would prove nothing.
  EXPECT_NE(first.body, *expected.ArchivePage(2026, 11));
  // The matching tag is sent in all three modes: "ignore" answers 200 with validators, "on"
  // answers 304, and "off" answers 200 without them.
  EXPECT_EQ(Ask(site, path, {{"If-None-Match", first.etag}}).status, 200);
  ASSERT_TRUE(site.SetValidators("on"));
  EXPECT_EQ(Ask(site, path, {{"If-None-Match", first.etag}}).status, 304);
  ASSERT_TRUE(site.SetValidators("off"));
  const Answer off = Ask(site, path, {{"If-None-Match", first.etag}});
  EXPECT_EQ(off.status, 200);
  EXPECT_EQ(off.etag, "");
  EXPECT_EQ(off.lastModified, "");
  ASSERT_TRUE(site.SetValidators("on"));
  // An unknown mode is refused. The mode stays "on", which the 304 answers below rely on.
  EXPECT_FALSE(site.SetValidators("sometimes"));

  // A change while running: a new page with a new tag and a later date; other months stay.
  const std::string other = Ask(site, "/orvantis/sa2610.html").etag;
  ASSERT_TRUE(site.ChangeMonth("2026-11"));
  const Answer second = Ask(site, path, {{"If-None-Match", first.etag}, {"If-Modified-Since", first.lastModified}});
  EXPECT_EQ(second.status, 200);
  EXPECT_EQ(second.body, *expected.ArchivePage(2026, 11, 2));
  EXPECT_NE(second.etag, first.etag);
  // The date alone must show the change as well. HTTP dates count whole seconds, so the new date
  // has to be at least a second later, even though both revisions are fetched within moments of
  // each other.
  EXPECT_EQ(Ask(site, path, {{"If-Modified-Since", first.lastModified}}).status, 200);
  EXPECT_EQ(Ask(site, path, {{"If-Modified-Since", second.lastModified}}).status, 304);
  EXPECT_EQ(Ask(site, "/orvantis/sa2610.html", {{"If-None-Match", other}}).status, 304);
  EXPECT_FALSE(site.ChangeMonth("2026-13"));

  // The same bad values on the command line stop the start, as do words that are no month. Each
  // process object is a temporary and is cleaned up before the next one starts.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--validators", "sometimes"}, {"--change", "2026-13"}, {"--change", "next"}}) {
    SCOPED_TRACE(bad[0] + " " + bad[1]);
    EXPECT_FALSE(CIndexSiteProcess(bad).IsRunning());
  }
}

}  // namespace
}  // namespace marvik::test
