// Local copies asked for again with the validators the site gave for them, against the real
// index site: a 304 keeps the copy and gives the articles of a fresh download, a changed month
// comes again, the validators outlive the objects that wrote them, and sites that ignore or
// never send validators still give every page.
#include "marvik/index/archiveloader.h"
#include "marvik/index/copyvalidators.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/platform/localtime.h"
#include "marvik/platform/notifier.h"
#include "marvik/platform/textfile.h"
#include "marvik/settings/appsettings.h"
#include "tests/index/recordingnotifier.h"
#include "tests/index/storerows.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using marvik::site::CSiteGenerator;
using marvik::site::SiteMonth;
using marvik::site::SiteOptions;
using marvik::test::CIndexSiteProcess;
using marvik::test::CRecordingNotifier;
using marvik::test::CScopedDataDir;
using marvik::test::ReadFileBytes;
using marvik::test::RowsDifference;
using marvik::test::StoreRows;
using marvik::test::WriteFileBytes;

// A file as the file system knows it: a rewrite (always a new file renamed over the old one)
// changes the inode, so an equal identity means the file was left alone.
struct FileIdentity {
  ino_t inode = 0;
  long long mtimeNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

class RevalidationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_site.IsRunning());
    m_settings.SetZelURL(m_site.TopUrl());
    marvik::SetNotifier(&m_notifier);
    SiteOptions options;
    options.lastYear = 2003;
    options.lastMonth = 6;
    options.months = 12;
    options.baseUrl = m_site.Url();
    m_generator = std::make_unique<CSiteGenerator>(options);
  }
  void TearDown() override { marvik::SetNotifier(nullptr); }

  // A load as a new run of the program makes it: a store and a loader of their own, on the
  // data folder that earlier runs left. Returns the store's rows.
  std::vector<std::string> LoadAfresh(const std::function<void(CIndexStore&, CArchiveLoader&)>& load) {
    CIndexStore store;
    CArchiveLoader loader(&store, &m_settings);
    load(store, loader);
    return StoreRows(store);
  }

  // The rows of a fresh download of the month's page (revision `revision`): the page as a
  // download stores it, analysed.
  std::vector<std::string> FreshRows(SiteMonth month, int revision = 0) {
    const std::string path = m_scratch.File("fresh.zel");
    WriteFileBytes(path, marvik::ToCrLf(*m_generator->ArchivePage(month.year, month.month, revision)));
    CIndexStore store;
    EXPECT_EQ(store.AnalyseFile(path), 0);
    return StoreRows(store);
  }

  std::string MonthUrl(SiteMonth month) const { return m_site.TopUrl() + CSiteGenerator::ArchiveFileName(month); }
  static std::string CopyOf(const std::string& url) { return CIndexStore::LocalCopyPath(url); }

  // The request log's lines for `path` since the last call for it, in arrival order.
  std::vector<std::string> NewRequestsFor(const std::string& path) {
    const std::string log = m_site.ReadLog();
    const std::string key = "\"path\":\"" + path + "\"";
    std::vector<std::string> lines;
    size_t& seen = m_logSeen[path];
    for (size_t at = log.find(key, seen); at != std::string::npos; at = log.find(key, at + 1)) {
      const size_t begin = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
      lines.push_back(log.substr(begin, log.find('\n', at) - begin));
    }
    seen = log.size();
    return lines;
  }
  static bool IsConditional(const std::string& logLine) {
    return logLine.find("If-None-Match") != std::string::npos || logLine.find("If-Modified-Since") != std::string::npos;
  }

  CScopedDataDir m_data;
  marvik::test::CTempDir m_scratch;
  CIndexSiteProcess m_site{{"--last-month", "2003-06", "--months", "12"}};
  CAppSettings m_settings{m_data.File("data.ini")};
  CRecordingNotifier m_notifier;
  std::unique_ptr<CSiteGenerator> m_generator;
  std::map<std::string, size_t> m_logSeen;
};

TEST_F(RevalidationTest, UnchangedPagesAreAnswered304AndGiveTheArticlesOfAFreshDownload) {
  const std::vector<SiteMonth> range = {{2002, 12}, {2003, 1}, {2003, 2}};
  const struct {
    const char* name;
    std::function<void(CIndexStore&, CArchiveLoader&)> load;
    std::vector<std::string> paths;  // the pages the load asks for
  } cases[] = {
      {"top page", [&](CIndexStore& store, CArchiveLoader&) { store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse); },
       {"/orvantis/"}},
      {"one month", [](CIndexStore&, CArchiveLoader& loader) { loader.LoadMonth(2003, 4); }, {"/orvantis/sa0304.html"}},
      {"a range",
       [](CIndexStore&, CArchiveLoader& loader) {
         loader.LoadRange(marvik::MakeLocalTime(2002, 12, 5, 0, 0, 0), marvik::MakeLocalTime(2003, 2, 5, 0, 0, 0));
       },
       {"/orvantis/sa0212.html", "/orvantis/sa0301.html", "/orvantis/sa0302.html"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> fresh = LoadAfresh(c.load);
    ASSERT_FALSE(fresh.empty());
    std::vector<std::string> bytes;
    std::vector<FileIdentity> identities;
    for (const std::string& path : c.paths) {
      SCOPED_TRACE(path);
      const std::vector<std::string> requests = NewRequestsFor(path);
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_FALSE(IsConditional(requests[0]));
      const std::string copy = CopyOf(m_site.Url() + path.substr(1));
      bytes.push_back(ReadFileBytes(copy));
      EXPECT_EQ(bytes.back(), marvik::ToCrLf(m_site.Get(path)));
      NewRequestsFor(path);  // that request was the test's own
      identities.push_back(IdentityOf(copy));
    }

    // A later run asks with the validators, gets no page back and keeps every copy as it was.
    const std::uint64_t before = CNetDownloader::ReceivedBytes();
    EXPECT_EQ(RowsDifference(LoadAfresh(c.load), fresh), "");
    EXPECT_LT(CNetDownloader::ReceivedBytes() - before, 1024u * c.paths.size());
    for (size_t i = 0; i < c.paths.size(); ++i) {
      SCOPED_TRACE(c.paths[i]);
      const std::vector<std::string> requests = NewRequestsFor(c.paths[i]);
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_NE(requests[0].find("If-None-Match"), std::string::npos);
      const std::string copy = CopyOf(m_site.Url() + c.paths[i].substr(1));
      EXPECT_EQ(ReadFileBytes(copy), bytes[i]);
      EXPECT_EQ(IdentityOf(copy), identities[i]);
    }
  }
  // The download itself tells the 304 apart from a page.
  CNetDownloader downloader;
  EXPECT_EQ(downloader.RevalidateIntoFile(m_site.TopUrl(), CopyOf(m_site.TopUrl())), FileDownloadResult::kNotModified);
  EXPECT_EQ(downloader.GetStatusCode(), 304);
  EXPECT_TRUE(m_notifier.Messages().empty());
}

TEST_F(RevalidationTest, ChangedMonthIsDownloadedAgain) {
  const SiteMonth month{2003, 1};
  const std::string copy = CopyOf(MonthUrl(month));
  const auto loadMonth = [](CIndexStore&, CArchiveLoader& loader) { loader.LoadMonth(2003, 1); };
  EXPECT_EQ(RowsDifference(LoadAfresh(loadMonth), FreshRows({2003, 1})), "");
  const FileIdentity first = IdentityOf(copy);

  ASSERT_TRUE(m_site.ChangeMonth("2003-01"));
  EXPECT_EQ(RowsDifference(LoadAfresh(loadMonth), FreshRows({2003, 1}, 1)), "");
  EXPECT_EQ(ReadFileBytes(copy), marvik::ToCrLf(*m_generator->ArchivePage(2003, 1, 1)));
  const FileIdentity second = IdentityOf(copy);
  EXPECT_NE(second, first);

  // The new version's validators were kept with it: unchanged since, it is not sent again.
  EXPECT_EQ(RowsDifference(LoadAfresh(loadMonth), FreshRows({2003, 1}, 1)), "");
  EXPECT_EQ(IdentityOf(copy), second);
  const std::vector<std::string> requests = NewRequestsFor("/orvantis/sa0301.html");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_FALSE(IsConditional(requests[0]));
  EXPECT_TRUE(IsConditional(requests[1]));
  EXPECT_TRUE(IsConditional(requests[2]));
  EXPECT_TRUE(m_notifier.Messages().empty());
}

// A site that sends validators but answers every request in full, and one that sends none:
// each load gets the whole page, and the copy is the page.
TEST_F(RevalidationTest, SitesThatIgnoreOrLackValidatorsStillGiveEveryPage) {
  const struct {
    const char* mode;
    bool bKeepsValidators;  // the answers still carry validators, so the next request sends them
  } cases[] = {{"ignore", true}, {"off", false}};
  const std::string url = MonthUrl({2003, 2});
  const std::string copy = CopyOf(url);
  const auto loadMonth = [](CIndexStore&, CArchiveLoader& loader) { loader.LoadMonth(2003, 2); };
  const std::vector<std::string> expected = FreshRows({2003, 2});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_TRUE(m_site.SetValidators("on"));
    EXPECT_EQ(RowsDifference(LoadAfresh(loadMonth), expected), "");
    ASSERT_TRUE(ReadCopyValidators(copy).has_value());
    const FileIdentity before = IdentityOf(copy);
    NewRequestsFor("/orvantis/sa0302.html");

    ASSERT_TRUE(m_site.SetValidators(c.mode));
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      EXPECT_EQ(RowsDifference(LoadAfresh(loadMonth), expected), "");
      EXPECT_EQ(ReadFileBytes(copy), marvik::ToCrLf(*m_generator->ArchivePage(2003, 2)));
      EXPECT_NE(IdentityOf(copy), before);  // written again from the full answer
      EXPECT_EQ(ReadCopyValidators(copy).has_value(), c.bKeepsValidators);
      const std::vector<std::string> requests = NewRequestsFor("/orvantis/sa0302.html");
      ASSERT_EQ(requests.size(), 1u);
      // The first request after the switch still sends what the site gave before.
      EXPECT_EQ(IsConditional(requests[0]), round == 0 || c.bKeepsValidators);
    }
  }
  EXPECT_TRUE(m_notifier.Messages().empty());
}

// Validators are sent only for the very bytes they were written with, and never when the
// file that keeps them holds what could not be sent as a header.
TEST_F(RevalidationTest, ValidatorsGoOnlyWithTheCopyTheyBelongTo) {
  const std::string url = MonthUrl({2003, 3});
  const std::string copy = CopyOf(url);
  const std::string validatorFile = ValidatorFilePath(copy);
  const struct {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"copy replaced by other bytes", [&] { WriteFileBytes(copy, ReadFileBytes(copy) + "\r\n"); }},
      // Another page of exactly the copy's size: the size alone cannot tell it apart.
      {"copy replaced by other bytes of the same size",
       [&] {
         std::string bytes = ReadFileBytes(copy);
         const size_t size = bytes.size();
         std::replace(bytes.begin(), bytes.end(), 'a', 'e');
         ASSERT_EQ(bytes.size(), size);
         ASSERT_NE(bytes, ReadFileBytes(copy));
         WriteFileBytes(copy, bytes);
       }},
      {"copy removed", [&] { std::remove(copy.c_str()); }},
      {"a line break inside the ETag",
       [&] {
         std::string text = ReadFileBytes(validatorFile);
         const size_t etag = text.find("etag ");
         ASSERT_NE(etag, std::string::npos);
         text.insert(etag + 5, "\"x\"\rX-Injected: 1\r");
         WriteFileBytes(validatorFile, text);
       }},
      {"validator file emptied", [&] { WriteFileBytes(validatorFile, ""); }},
      // What a disk that lost part of the validator file leaves: a file cut anywhere, or
      // zeros where its bytes never arrived.
      {"validator file cut inside its hash",
       [&] {
         const std::string text = ReadFileBytes(validatorFile);
         ASSERT_NE(text.find("hash "), std::string::npos);
         WriteFileBytes(validatorFile, text.substr(0, text.find("hash ") + 9));
       }},
      {"validator file cut before its validators",
       [&] {
         const std::string text = ReadFileBytes(validatorFile);
         WriteFileBytes(validatorFile, text.substr(0, text.find("etag ")));
       }},
      {"validator file of zeros",
       [&] { WriteFileBytes(validatorFile, std::string(ReadFileBytes(validatorFile).size(), '\0')); }},
  };
  const auto loadMonth = [](CIndexStore&, CArchiveLoader& loader) { loader.LoadMonth(2003, 3); };
  const std::vector<std::string> expected = FreshRows({2003, 3});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowsDifference(LoadAfresh(loadMonth), expected), "");
    ASSERT_TRUE(ReadCopyValidators(copy).has_value());
    NewRequestsFor("/orvantis/sa0303.html");
    c.spoil();
    EXPECT_FALSE(ReadCopyValidators(copy).has_value());
    EXPECT_EQ(RowsDifference(LoadAfresh(loadMonth), expected), "");
    const std::vector<std::string> requests = NewRequestsFor("/orvantis/sa0303.html");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(IsConditional(requests[0]));
    EXPECT_EQ(requests[0].find("X-Injected"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(copy), marvik::ToCrLf(*m_generator->ArchivePage(2003, 3)));
  }
  EXPECT_TRUE(m_notifier.Messages().empty());
}

// An error answer neither replaces the copy nor its validators: once the site is well again,
// the copy is still confirmed with a 304.
TEST_F(RevalidationTest, ErrorAnswerKeepsTheCopyAndItsValidators) {
  const std::string copy = CopyOf(MonthUrl({2003, 5}));
  const auto loadMonth = [](CIndexStore&, CArchiveLoader& loader) { loader.LoadMonth(2003, 5); };
  const std::vector<std::string> expected = FreshRows({2003, 5});
  EXPECT_EQ(RowsDifference(LoadAfresh(loadMonth), expected), "");
  const FileIdentity written = IdentityOf(copy);

  ASSERT_TRUE(m_site.SetFault("/orvantis/sa0305.html", "status:503"));
  EXPECT_EQ(RowsDifference(LoadAfresh(loadMonth), expected), "");  // the last good copy stands in
  ASSERT_TRUE(m_site.ClearFaults());
  const std::uint64_t before = CNetDownloader::ReceivedBytes();
  EXPECT_EQ(RowsDifference(LoadAfresh(loadMonth), expected), "");
  EXPECT_LT(CNetDownloader::ReceivedBytes() - before, 1024u);
  EXPECT_EQ(IdentityOf(copy), written);
  EXPECT_TRUE(m_notifier.Messages().empty());
}

}  // namespace
