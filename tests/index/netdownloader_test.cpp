/*
 * Fetches pages from a local index site process and checks what reaches a string or a file, and
 * what becomes of a copy already on disk when a transfer goes wrong. One site serves the whole
 * suite. A test plants a fault on a path, downloads from that path and compares the outcome with
 * the page as the site helper fetched it or with fixed text. Faults stay in the site until
 * cleared, so the fixture clears them around each test, and loops that plant them clear them
 * between cases. Time-out default and shutdown are static downloader state, which a test must put
 * back.
 */
#include "marvik/index/netdownloader.h"
#include "marvik/platform/textfile.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/loopbackport.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using marvik::test::CIndexSiteProcess;
using marvik::test::UnusedLoopbackPort;
using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;
using Clock = std::chrono::steady_clock;

class NetDownloaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_site = new CIndexSiteProcess(); }
  static void TearDownTestSuite() {
    delete s_site;
    s_site = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a site that did not start
    // gives this message and not a string of failed downloads.
    ASSERT_TRUE(s_site->IsRunning());
    s_site->ClearFaults();
  }
  void TearDown() override { s_site->ClearFaults(); }

  // `path` must begin with a slash, which is dropped because the site's URL already ends in one:
  // "/orvantis/" is appended as "orvantis/". An empty path would make substr throw.
  static std::string Url(const std::string& path) { return s_site->Url() + path.substr(1); }

  // Owned by the suite and null outside it, while m_dir is a fresh folder for each test.
  static CIndexSiteProcess* s_site;
  CTempDir m_dir;
};

CIndexSiteProcess* NetDownloaderTest::s_site = nullptr;

TEST_F(NetDownloaderTest, BodyIsReturnedWhateverTheStatus) {
  const struct {
    const char* name;
    const char* path;
    const char* fault;
    bool expectBody;
  } cases[] = {
      {"normal page", "/orvantis/", "", true},
      {"404 page outside the archive span", "/orvantis/sa9901.html", "", true},
      {"500 page", "/orvantis/", "status:500", true},
      {"empty body", "/orvantis/", "empty", false},
      {"redirect followed", "/moved", "redirect:/orvantis/", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(s_site->SetFault(c.path, c.fault));
    std::string body;
    CNetDownloader downloader;
    // The result 1 means that an answer arrived, not that it was a good one: the 404 and 500 rows
    // expect it too, and so does the empty body.
    EXPECT_EQ(downloader.DownloadToString(Url(c.path), body), 1);
    EXPECT_EQ(body.empty(), !c.expectBody);
    if (c.expectBody) {
      EXPECT_NE(body.find("<title>"), std::string::npos);
    }
    s_site->ClearFaults();
  }
}

TEST_F(NetDownloaderTest, BodyMatchesWhatTheServerSent) {
  const std::string expected = s_site->Get("/orvantis/");
  ASSERT_FALSE(expected.empty());
  std::string body = "kept:";
  CNetDownloader downloader;
  ASSERT_EQ(downloader.DownloadToString(Url("/orvantis/"), body), 1);
  EXPECT_EQ(body, "kept:" + expected);  // appended, not replaced
}

TEST_F(NetDownloaderTest, FileKeepsTheWindowsTextForm) {
  const struct {
    const char* name;
    const char* path;
  } cases[] = {{"LF page", "/orvantis/"}, {"CR LF page", "/crlf/"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sent = s_site->Get(c.path);
    std::string expected;
    // Each LF gains a CR even where one already stands before it, so "a\r\n" on the wire is
    // expected as "a\r\r\n" in the file.
    for (char ch : sent) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    CNetDownloader downloader;
    ASSERT_EQ(downloader.DownloadToFile(Url(c.path), m_dir.File("copy.zel")), 1);
    EXPECT_EQ(ReadFileBytes(m_dir.File("copy.zel")), expected);
  }
  // Reads what the last case left in the file, so the CR LF page has to stay last in the table.
  EXPECT_NE(ReadFileBytes(m_dir.File("copy.zel")).find("\r\r\n"), std::string::npos);
}

TEST_F(NetDownloaderTest, NulBytesDoNotCutTheBody) {
  ASSERT_TRUE(s_site->SetFault("/orvantis/", "nul"));
  std::string body;
  CNetDownloader downloader;
  ASSERT_EQ(downloader.DownloadToString(Url("/orvantis/"), body), 1);
  const size_t nul = body.find('\0');
  ASSERT_NE(nul, std::string::npos);
  // Searching from the NUL onwards matters: a match before it would say nothing about the bytes
  // behind it.
  EXPECT_NE(body.find("</html>", nul), std::string::npos);  // what follows the NUL arrived
  ASSERT_EQ(downloader.DownloadToFile(Url("/orvantis/"), m_dir.File("copy.zel")), 1);
  const std::string copy = ReadFileBytes(m_dir.File("copy.zel"));
  EXPECT_NE(copy.find('\0'), std::string::npos);
  EXPECT_NE(copy.find("</html>"), std::string::npos);
}

TEST_F(NetDownloaderTest, EmptyDocumentGivesAnEmptyFile) {
  ASSERT_TRUE(s_site->SetFault("/orvantis/", "empty"));
  // With old text in place, a download that skipped writing an empty body would leave "old" behind
  // and show.
  WriteFileBytes(m_dir.File("copy.zel"), "old");
  CNetDownloader downloader;
  EXPECT_EQ(downloader.DownloadToFile(Url("/orvantis/"), m_dir.File("copy.zel")), 1);
  EXPECT_EQ(ReadFileBytes(m_dir.File("copy.zel")), "");
}

TEST_F(NetDownloaderTest, BrokenTransfersFailAndKeepTheOldCopy) {
  // The two 300 ms rows pair a short time-out with much longer silences, 3000 and 1000, so that
  // the time-out must end them. The others get 30000 so that something else has to. The size
  // 67108865 is 64 MiB plus one, a literal that must follow kMaxBodyBytes if that changes.
  const struct {
    const char* name;
    const char* path;
    const char* fault;
    int timeoutMs;
  } cases[] = {
      {"connection dropped mid-body", "/orvantis/", "drop", 30000},
      {"connection reset mid-body", "/orvantis/", "reset", 30000},
      {"no data within the time-out", "/orvantis/", "stall:3000", 300},
      {"slow drip with long pauses", "/orvantis/", "drip:1000", 300},
      {"redirect loop", "/loop", "redirect:/loop", 30000},
      {"endless body", "/orvantis/", "endless", 30000},
      {"body one byte over the size limit", "/big", "big:67108865", 30000},
      {"redirect to a local file", "/file", "redirect:file:///etc/hostname", 30000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(s_site->SetFault(c.path, c.fault));
    // Written anew for each case, so that damage done by one case cannot show up as a failure of
    // the next.
    WriteFileBytes(m_dir.File("copy.zel"), "last good copy");
    CNetDownloader downloader;
    downloader.SetTimeout(c.timeoutMs);
    EXPECT_EQ(downloader.DownloadToFile(Url(c.path), m_dir.File("copy.zel")), 0);
    EXPECT_EQ(ReadFileBytes(m_dir.File("copy.zel")), "last good copy");
    s_site->ClearFaults();
  }
}

// An error answer is a document, but never one that replaces a copy already there: the last
// good copy stays, and only where there is none the error page is written.
TEST_F(NetDownloaderTest, ErrorAnswersNeverReplaceAnExistingFile) {
  // The status is that of the last answer, so the redirect row expects 404. The dropped row
  // expects 200 together with kFailed: the status line came before the connection broke, and the
  // status alone does not tell success.
  const struct {
    const char* name;
    const char* path;
    const char* fault;
    bool bOldFile;
    FileDownloadResult result;
    int status;
  } cases[] = {
      {"200 over a file", "/orvantis/", "", true, FileDownloadResult::kWritten, 200},
      {"200, no file yet", "/orvantis/", "", false, FileDownloadResult::kWritten, 200},
      {"500 over a file", "/orvantis/", "status:500", true, FileDownloadResult::kErrorKept, 500},
      {"404 over a file", "/orvantis/sa9901.html", "", true, FileDownloadResult::kErrorKept, 404},
      {"redirect to a 404 over a file", "/moved", "redirect:/orvantis/sa9901.html", true,
       FileDownloadResult::kErrorKept, 404},
      {"500, no file yet", "/orvantis/", "status:500", false, FileDownloadResult::kErrorWritten, 500},
      {"dropped over a file", "/orvantis/", "drop", true, FileDownloadResult::kFailed, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(s_site->SetFault(c.path, c.fault));
    const std::string path = m_dir.File("copy.zel");
    std::remove(path.c_str());
    if (c.bOldFile) WriteFileBytes(path, "last good copy");
    CNetDownloader downloader;
    EXPECT_EQ(downloader.DownloadIntoFile(Url(c.path), path), c.result);
    EXPECT_EQ(downloader.GetStatusCode(), c.status);
    const std::string file = ReadFileBytes(path);
    // kFailed can stand here because its only row starts with an old file; a failed row without
    // one would need a check of its own.
    if (c.result == FileDownloadResult::kErrorKept || c.result == FileDownloadResult::kFailed) {
      EXPECT_EQ(file, "last good copy");
    } else {
      EXPECT_NE(file.find("<title>"), std::string::npos);
    }
    // DownloadToFile says whether the file was written.
    std::remove(path.c_str());
    // The starting state is rebuilt because the first download may have changed it. In the "500,
    // no file yet" row it wrote the error page, and a second download over that would keep the
    // file and return 0 where 1 is expected.
    if (c.bOldFile) WriteFileBytes(path, "last good copy");
    const bool bWritten = c.result == FileDownloadResult::kWritten || c.result == FileDownloadResult::kErrorWritten;
    EXPECT_EQ(CNetDownloader().DownloadToFile(Url(c.path), path), bWritten ? 1 : 0);
    s_site->ClearFaults();
  }
}

// A URL without a scheme is fetched as http: the local copy's name reads it the same way.
TEST_F(NetDownloaderTest, UrlWithoutASchemeIsHttp) {
  // Leaves host, port and the closing slash, to which the path is added directly.
  const std::string hostAndPort = s_site->Url().substr(std::string("http://").size());
  std::string body;
  CNetDownloader downloader;
  ASSERT_EQ(downloader.DownloadToString(hostAndPort + "orvantis/", body), 1);
  EXPECT_EQ(body, s_site->Get("/orvantis/"));
  EXPECT_EQ(AbsoluteUrl(hostAndPort + "orvantis/"), s_site->Url() + "orvantis/");
  EXPECT_EQ(GetUrlPath(hostAndPort + "orvantis/"), "/orvantis/");
  // What cannot be named is not fetched.
  EXPECT_EQ(AbsoluteUrl("not a url"), "");
  // `body` still holds the page from above, so only the return value is checked.
  EXPECT_EQ(CNetDownloader().DownloadToString("not a url", body), 0);
}

TEST_F(NetDownloaderTest, SlowDripWithinTheTimeOutSucceeds) {
  const std::string expected = s_site->Get("/articles/1.html");
  // A pause of 5 stays far below the time-out of 1000, the reverse of the failing drip row, which
  // sets 1000 against 300.
  ASSERT_TRUE(s_site->SetFault("/articles/1.html", "drip:5"));
  std::string body;
  CNetDownloader downloader;
  downloader.SetTimeout(1000);
  EXPECT_EQ(downloader.DownloadToString(Url("/articles/1.html"), body), 1);
  EXPECT_EQ(body, expected);
}

TEST_F(NetDownloaderTest, DefaultTimeoutAppliesToNewDownloaders) {
  ASSERT_TRUE(s_site->SetFault("/orvantis/", "stall:3000"));
  CNetDownloader::SetDefaultTimeout(300);
  // Built while the default is 300 and used after the default is restored, so it can only time out
  // early if the value was taken at construction. Restoring it at once also keeps later tests from
  // inheriting the short time-out.
  CNetDownloader shortened;
  CNetDownloader::SetDefaultTimeout(CNetDownloader::kDefaultTimeoutMs);
  std::string body;
  const auto start = Clock::now();
  EXPECT_EQ(shortened.DownloadToString(Url("/orvantis/"), body), 0);
  // The limit lies below the stall of 3000, so waiting the stall out would fail here.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
}

// A large page is kept byte for byte, and a body of exactly the size limit still arrives; one
// byte more fails (above).
TEST_F(NetDownloaderTest, LargeBodiesUpToTheLimitArriveWhole) {
  constexpr size_t kLarge = 50u * 1000 * 1000;
  marvik::site::SiteOptions options;
  // The page is generated here with the site's own address, to match the one the site serves byte
  // for byte.
  options.baseUrl = s_site->Url();
  const std::string expected = marvik::site::CSiteGenerator(options).BigPage(kLarge);
  ASSERT_TRUE(s_site->SetFault("/big", "big:" + std::to_string(kLarge)));
  std::string body;
  CNetDownloader downloader;
  ASSERT_EQ(downloader.DownloadToString(Url("/big"), body), 1);
  EXPECT_TRUE(body == expected);  // not EXPECT_EQ: a failure would print megabytes
  ASSERT_EQ(downloader.DownloadToFile(Url("/big"), m_dir.File("big.zel")), 1);
  EXPECT_TRUE(ReadFileBytes(m_dir.File("big.zel")) == marvik::ToCrLf(expected));

  ASSERT_TRUE(s_site->SetFault("/big", "big:" + std::to_string(CNetDownloader::kMaxBodyBytes)));
  // Downloads append, so without this the size would come out 50,000,000 bytes too large.
  body.clear();
  ASSERT_EQ(downloader.DownloadToString(Url("/big"), body), 1);
  EXPECT_EQ(body.size(), CNetDownloader::kMaxBodyBytes);
}

TEST_F(NetDownloaderTest, RefusedConnectionsAndOtherSchemesFail) {
  const int port = UnusedLoopbackPort();
  ASSERT_NE(port, 0);
  // The ftp URL names the port the site is listening on, so its failure cannot be put down to a
  // closed port.
  const std::string urls[] = {
      "http://127.0.0.1:" + std::to_string(port) + "/",
      "file:///etc/hostname",
      "ftp://127.0.0.1:" + std::to_string(s_site->Port()) + "/",
      "",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    std::string body;
    CNetDownloader downloader;
    EXPECT_EQ(downloader.DownloadToString(url, body), 0);
    EXPECT_EQ(body, "");
  }
}

TEST_F(NetDownloaderTest, AbortEndsARunningTransferQuickly) {
  ASSERT_TRUE(s_site->SetFault("/orvantis/", "stall:20000"));
  CNetDownloader downloader;
  std::string body;
  int result = -1;
  // The count covers earlier requests for this path too, so the wait below is for one more than
  // this, not for a first request.
  const size_t before = s_site->RequestCount("/orvantis/");
  std::thread worker([&] { result = downloader.DownloadToString(Url("/orvantis/"), body); });
  // A fatal assertion would return while the thread is still joinable, and destroying it then ends
  // the whole program. Waiting here makes sure that Abort meets a transfer already under way.
  EXPECT_TRUE(s_site->WaitForRequestCount("/orvantis/", before + 1));  // the site holds it now
  const auto start = Clock::now();
  downloader.Abort();
  worker.join();
  // Read only after the join, since the worker writes it without a lock. The starting value -1
  // would show a worker that never stored a result.
  EXPECT_EQ(result, 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST_F(NetDownloaderTest, ShutdownAbortsRunningAndRefusesNewTransfers) {
  ASSERT_TRUE(s_site->SetFault("/orvantis/", "stall:20000"));
  const size_t before = s_site->RequestCount("/orvantis/");
  int result = -1;
  std::thread worker([&] {
    // The downloader is local to the worker, so the test has no object to abort and the static
    // Shutdown must reach it.
    CNetDownloader downloader;
    std::string body;
    result = downloader.DownloadToString(Url("/orvantis/"), body);
  });
  EXPECT_TRUE(s_site->WaitForRequestCount("/orvantis/", before + 1));  // the site holds it now
  CNetDownloader::Shutdown();
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(CNetDownloader::IsShutDown());
  // With the stall gone, the refusal below can come only from the shutdown.
  s_site->ClearFaults();
  CNetDownloader later;
  std::string body;
  EXPECT_EQ(later.DownloadToString(Url("/orvantis/"), body), 0);
  // The shutdown holds for all downloaders in the process, so leaving it on would fail the tests
  // that follow. The same object must work again afterwards.
  CNetDownloader::Resume();
  EXPECT_EQ(later.DownloadToString(Url("/orvantis/"), body), 1);
}

TEST_F(NetDownloaderTest, RequestCarriesTheAgentAndNoExtraHeaders) {
  std::string body;
  CNetDownloader downloader;
  ASSERT_EQ(downloader.DownloadToString(Url("/headers"), body), 1);
  // The line break in the searched text pins the end of the value: "Marvik/1" would not match.
  EXPECT_NE(body.find("User-Agent: Marvik\n"), std::string::npos) << body;
  EXPECT_EQ(body.find("Referer"), std::string::npos);
}

// Needs no site, as nothing is fetched. A URL with a host but no path gives "/", while text that
// is no URL gives "". Percent escapes come back undecoded, and "host:8080" must not be read as a
// scheme named "host".
TEST(GetUrlPathTest, SplitsThePath) {
  const struct {
    const char* url;
    const char* path;
  } cases[] = {
      {"http://host/dir/page.html?x=1", "/dir/page.html"},
      {"http://host/dir/page.html#frag", "/dir/page.html"},
      {"http://host/", "/"},
      {"http://host", "/"},
      {"http://user:pw@host:8080/a/b/", "/a/b/"},
      {"https://host/%E3%81%82", "/%E3%81%82"},
      {"host/dir/", "/dir/"},  // no scheme: http, as the download takes it
      {"host:8080/dir/page.html?x=1", "/dir/page.html"},
      {"not a url", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(GetUrlPath(c.url), c.path);
  }
}

}  // namespace
