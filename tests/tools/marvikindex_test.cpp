// marvik-index run as a separate program, the way scripts use it.
#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/codepage.h"
#include "marvik/platform/localtime.h"
#include "marvik/platform/notifier.h"
#include "marvik/settings/appsettings.h"
#include "marvik/state/statedatabase.h"
#include "tests/index/recordingnotifier.h"
#include "marvik/platform/programpath.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>

namespace {

using marvik::site::CSiteGenerator;
using marvik::site::SiteOptions;
using marvik::test::CIndexSiteProcess;
using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

// Runs the marvik-index program as a child process against a local site process or page files, and
// judges it by exit status, standard output and standard error. RunTool builds the shell command
// and collects those three, and Rows cuts the output into fields. Runs within one test normally
// share the fixture's data folder, so a later run finds what an earlier one saved there, and
// several tests depend on that order. The range test instead loads the same months in this process
// through the loader and compares the printed text as a whole.
struct RunResult {
  // Stays -1 when the pipe cannot be opened and is set to -1 when the program does not exit by
  // itself, for example when a signal ends it. The tests expect 0, 1 or 2, so both cases fail
  // them.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `args` (no shell quoting needed: tests pass plain words) with the data
// folder `dataDir`.
RunResult RunTool(const std::string& program, const std::string& args, const std::string& dataDir) {
  // The name is appended without a separator, so dataDir must end in a slash. Each run in the same
  // folder replaces the file.
  const std::string errPath = dataDir + "stderr.txt";
  // popen reads one stream, so standard error goes to a file. The single quotes keep spaces in the
  // paths together, while args stays bare so that the shell splits it into words.
  const std::string command = "MARVIK_DATA_DIR='" + dataDir + "' '" + program + "' " + args + " 2>'" + errPath + "'";
  RunResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.out.append(chunk, n);
  // pclose waits for the child to end, so the error file is complete when it is read below.
  const int status = ::pclose(pipe);
  // pclose returns a wait status, not the exit code, and the macros take the code out of it.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = ReadFileBytes(errPath);
  return result;
}

// Empty fields are kept: two tabs side by side give an empty string between them, so a row has one
// field more than its line has tabs. Empty output gives no rows, and the final newline adds none.
std::vector<std::vector<std::string>> Rows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

class MarvikIndexTest : public ::testing::Test {
 protected:
  std::string Tool() const { return marvik::ProgramDirectory() + "marvik-index"; }
  CTempDir m_data;
};

TEST_F(MarvikIndexTest, PrintsTheTopPageArticles) {
  CIndexSiteProcess site;
  ASSERT_TRUE(site.IsRunning());
  SiteOptions options;
  // The article addresses begin with the base address, so the generator here must be given the
  // running site's own, or the URL column could not match.
  options.baseUrl = site.Url();
  const CSiteGenerator generator(options);
  const auto expected = generator.TopArticles();

  const RunResult run = RunTool(Tool(), site.TopUrl(), m_data.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(run.out);
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(rows[i].size(), 6u);
    EXPECT_EQ(rows[i][0], std::to_string(i));
    EXPECT_EQ(rows[i][1], expected[i].dateKey);
    EXPECT_NE(rows[i][2], "0");
    EXPECT_EQ(rows[i][3], marvik::Cp932ToUtf8(expected[i].source));
    EXPECT_EQ(rows[i][5], expected[i].url);
  }
  // The download has left its page under this name, and the --file run below reads that copy.
  EXPECT_TRUE(std::filesystem::exists(m_data.File("_orvantis_.zel")));

  // --raw keeps the code page 932 bytes; --file reads the local copy without the network.
  const RunResult raw = RunTool(Tool(), "--raw --file " + m_data.File("_orvantis_.zel"), m_data.Path());
  EXPECT_EQ(raw.status, 0);
  const auto rawRows = Rows(raw.out);
  ASSERT_EQ(rawRows.size(), expected.size());
  EXPECT_EQ(rawRows[0][3], expected[0].source);
}

// --read-state adds whether each article is read, from the state database that the browser
// keeps open meanwhile; --unread prints only the unread rows, each with its own index.
TEST_F(MarvikIndexTest, ReadStateComesFromTheStateDatabaseWhileTheBrowserKeepsItOpen) {
  CIndexSiteProcess site;
  ASSERT_TRUE(site.IsRunning());
  SiteOptions options;
  options.baseUrl = site.Url();
  const auto expected = CSiteGenerator(options).TopArticles();
  ASSERT_GT(expected.size(), 4u);

  // The test has not yet created a state database in this folder. That must count as nothing read,
  // with status 0, unlike a database that cannot be read.
  const RunResult none = RunTool(Tool(), "--read-state " + site.TopUrl(), m_data.Path());
  EXPECT_EQ(none.status, 0) << none.err;
  for (const auto& row : Rows(none.out)) EXPECT_EQ(row.back(), "0");

  CStateDatabase browser(m_data.File(CStateDatabase::kFileName));  // the running browser's
  browser.SetRead(expected[1].url, true);
  browser.SetRead(expected[3].url, true);
  // This address is on no row of the page, so marking it must change neither the flags nor the
  // number of unread rows.
  browser.SetRead("http://elsewhere.example/kept-from-an-archive-month", true);
  browser.Flush();

  const RunResult state = RunTool(Tool(), "--read-state " + site.TopUrl(), m_data.Path());
  EXPECT_EQ(state.status, 0) << state.err;
  const auto rows = Rows(state.out);
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 7u);
    EXPECT_EQ(rows[i][6], i == 1 || i == 3 ? "1" : "0") << i;
  }

  const RunResult unread = RunTool(Tool(), "--unread " + site.TopUrl(), m_data.Path());
  EXPECT_EQ(unread.status, 0) << unread.err;
  const auto unreadRows = Rows(unread.out);
  // Two of the three marked addresses are on the page, so a page of 10 articles would print 8
  // rows, numbered 0, 2, 4 and on. The rows have six fields because --unread alone adds no read
  // column.
  ASSERT_EQ(unreadRows.size(), expected.size() - 2);
  for (const auto& row : unreadRows) {
    ASSERT_EQ(row.size(), 6u);
    EXPECT_NE(row[0], "1");
    EXPECT_NE(row[0], "3");
  }
  browser.SetRead(expected[0].url, true);  // the browser goes on writing
  browser.Flush();
  EXPECT_TRUE(browser.IsRead(expected[3].url));
}

// A state database that cannot be read is an error of its own, not "nothing read".
TEST_F(MarvikIndexTest, UnreadableStateDatabaseFails) {
  ASSERT_TRUE(WriteFileBytes(m_data.File(CStateDatabase::kFileName), "not a database, just a text file\n"));
  // The page file exists, so a missing page cannot be what gives status 1. The database's file
  // name in the message shows which input failed.
  ASSERT_TRUE(WriteFileBytes(m_data.File("page.zel"), ""));
  const RunResult run = RunTool(Tool(), "--unread --file " + m_data.File("page.zel"), m_data.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(CStateDatabase::kFileName), std::string::npos) << run.err;
}

TEST_F(MarvikIndexTest, FailuresGiveStatusOneAndTheMessage) {
  CIndexSiteProcess site;
  // The folder is still empty when the download fails, so there is no saved copy to print and the
  // output must be empty.
  ASSERT_TRUE(site.SetFault("/orvantis/", "drop"));
  const RunResult download = RunTool(Tool(), site.TopUrl(), m_data.Path());
  EXPECT_EQ(download.status, 1);
  EXPECT_NE(download.err.find("トップページのダウンロードに失敗しました。"), std::string::npos);
  EXPECT_TRUE(download.out.empty());

  const RunResult missing = RunTool(Tool(), "--file " + m_data.File("missing.zel"), m_data.Path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("解析に失敗しました。"), std::string::npos);

  // Without arguments the status is 2, which the range test also expects for options that do not
  // fit together. Status 1 is for work that was tried and failed.
  EXPECT_EQ(RunTool(Tool(), "", m_data.Path()).status, 2);
}

// A page that cannot be had is read from its last good copy, and stderr says so; an error
// answer is no failure.
TEST_F(MarvikIndexTest, PageThatCannotBeHadIsReadFromItsLastGoodCopy) {
  CIndexSiteProcess site;
  // This run leaves the good copy in the shared folder. The copy must also outlast the first
  // failing run, since the second case reads it again.
  const RunResult good = RunTool(Tool(), site.TopUrl(), m_data.Path());
  ASSERT_EQ(good.status, 0);
  ASSERT_FALSE(good.out.empty());
  const struct {
    const char* fault;
    int status;
  } cases[] = {{"drop", 1}, {"status:503", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_TRUE(site.SetFault("/orvantis/", c.fault));
    const RunResult saved = RunTool(Tool(), site.TopUrl(), m_data.Path());
    EXPECT_EQ(saved.status, c.status);
    EXPECT_EQ(saved.out, good.out);
    EXPECT_NE(saved.err.find("保存済みのコピー ("), std::string::npos) << saved.err;
  }
}

// Downloads that must not count as good end with status 1 and say why: a page dripped a byte a
// second (cut off at data.ini's low-speed limit, the last good copy shown), a 304 that names no
// copy, and a copy that cannot be written.
TEST_F(MarvikIndexTest, HostileAnswersFailWithAClearMessage) {
  CIndexSiteProcess site;
  ASSERT_TRUE(WriteFileBytes(m_data.File("data.ini"), "[Network]\r\nLowSpeedBytes=1024\r\nLowSpeedSeconds=2\r\n"));
  const std::string copy = m_data.File("_orvantis_.zel");
  const struct {
    const char* name;
    const char* fault;
    bool goodCopy;  // a good run first leaves the last good copy
    const char* message;
  } cases[] = {
      {"headers dripped", "trickle-headers:1000", true, "トップページのダウンロードに失敗しました。"},
      {"body dripped", "trickle:1000", true, "トップページのダウンロードに失敗しました。"},
      {"304 without a copy", "status:304", false, "トップページのダウンロードに失敗しました。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(copy);
    site.ClearFaults();
    if (c.goodCopy) {
      ASSERT_EQ(RunTool(Tool(), site.TopUrl(), m_data.Path()).status, 0);
    }
    ASSERT_TRUE(site.SetFault("/orvantis/", c.fault));
    // timeout(1) bounds a run that would never end (its status is then 124).
    const RunResult run = RunTool("timeout", "30 '" + Tool() + "' " + site.TopUrl(), m_data.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("保存済みのコピー (") != std::string::npos, c.goodCopy) << run.err;
    EXPECT_EQ(std::filesystem::exists(copy), c.goodCopy);
  }

  // A folder where the copy should go: the copy cannot be written, and the message says so.
  site.ClearFaults();
  std::filesystem::remove(copy);
  std::filesystem::create_directory(copy);
  const RunResult blocked = RunTool("timeout", "30 '" + Tool() + "' " + site.TopUrl(), m_data.Path());
  EXPECT_EQ(blocked.status, 1);
  EXPECT_NE(blocked.err.find("保存済みのコピーを書き込めませんでした: " + copy + " (Is a directory)"), std::string::npos)
      << blocked.err;
  EXPECT_EQ(blocked.err.find("トップページのダウンロードに失敗しました。"), std::string::npos) << blocked.err;
}

TEST_F(MarvikIndexTest, MissingEngineFailsTheAnalysisInsteadOfCrashing) {
  // A copy of the tool in a folder without engine.so: engine.so elsewhere (the working folder,
  // the library path) must not be used either.
  CTempDir lonely;
  const std::string tool = lonely.File("marvik-index");
  std::filesystem::copy_file(Tool(), tool);
  // Without the execute bit the shell would report its own status 126 instead of the tool's. The
  // add option leaves the other permission bits as they are.
  std::filesystem::permissions(tool, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  WriteFileBytes(m_data.File("page.zel"), "<a href=\"http://a/\">http://a/</a><br><br>\n");
  const RunResult run =
      RunTool(tool, "--file " + m_data.File("page.zel"), m_data.Path());
  EXPECT_EQ(run.status, 1);
  // A missing page file gives this same message, so the check for the library's name below is what
  // tells the two failures apart.
  EXPECT_NE(run.err.find("解析に失敗しました。"), std::string::npos);
  EXPECT_NE(run.err.find("engine.so"), std::string::npos);  // the reason from the loader
}

}  // namespace

namespace {

// What marvik-index prints for the articles of `store`: one tab-separated line per article.
std::string PrintedRows(CIndexStore& store) {
  std::string out;
  // A tab or line end inside a text would split the row, so each becomes a space. This can be done
  // on the code page 932 bytes because the second byte of a character is 0x40 or above, never a
  // control character.
  const auto field = [](std::string_view text) {
    std::string value(text);
    for (char& c : value) {
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return marvik::Cp932ToUtf8(value);
  };
  store.ForEachArticle(0, [&](int i, const CArticle& article) {
    out += std::to_string(i) + '\t' + field(article.Date()) + '\t' + std::to_string(article.GetTime()) + '\t' +
           field(article.Source()) + '\t' + field(article.Title()) + '\t' + field(article.Url()) + '\n';
  });
  return out;
}

// The range 2002-11 to 2003-02 loaded in this process through the loader, into a data folder
// of its own.
std::string LoaderRows(const CIndexSiteProcess& site) {
  // Declared first so that it is destroyed last, after the settings, store and loader that work in
  // the folder.
  marvik::test::CScopedDataDir data;
  CAppSettings settings(data.File("data.ini"));
  settings.SetZelURL(site.TopUrl());
  CIndexStore store;
  CArchiveLoader loader(&store, &settings);
  marvik::test::CRecordingNotifier quiet;
  marvik::SetNotifier(&quiet);
  loader.LoadRange(marvik::MakeLocalTime(2002, 11, 20, 0, 0, 0), marvik::MakeLocalTime(2003, 2, 3, 0, 0, 0));
  // The notifier is a local object, so it must be unset before the function returns, or the global
  // pointer would outlive it.
  marvik::SetNotifier(nullptr);
  return PrintedRows(store);
}

TEST_F(MarvikIndexTest, RangePrintsTheRowsOfTheRangeLoader) {
  // Twelve months ending in June 2003 reach back to July 2002, so the whole range from November to
  // February lies inside the archive.
  CIndexSiteProcess site({"--last-month", "2003-06", "--months", "12"});
  ASSERT_TRUE(site.IsRunning());
  const std::string range = "--from 2002-11 --to 2003-02 " + site.TopUrl();
  const std::string expected = LoaderRows(site);
  ASSERT_FALSE(expected.empty());
  // The order matters: the runs share one data folder, so the second finds the copies that the
  // first saved. Eight jobs are more than the four months of the range, and the rows must still
  // come out in the same order.
  const struct {
    const char* name;
    std::string args;
  } runs[] = {
      {"default jobs", range},
      {"revalidated copies, one job", "--jobs 1 " + range},
      {"eight jobs, no trailing slash", "--jobs 8 --from 2002-11 --to 2003-02 " + site.TopUrl().substr(0, site.TopUrl().size() - 1)},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.name);
    const RunResult run = RunTool(Tool(), r.args, m_data.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
  }

  // A month that cannot be had is reported, the others print, and the exit status says so.
  ASSERT_TRUE(site.SetFault("/orvantis/sa0212.html", "drop"));
  const std::string withFailure = LoaderRows(site);
  // Makes sure that the fault really took rows away. Otherwise the comparison with the tool's
  // output below would not show that a month was left out.
  EXPECT_NE(withFailure, expected);
  // The shared folder already holds December 2002 from the runs above, and that copy could stand
  // in for the failed download.
  CTempDir fresh;
  const RunResult failed = RunTool(Tool(), range, fresh.Path());
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, withFailure);
  EXPECT_NE(failed.err.find("トップページのダウンロードに失敗しました。"), std::string::npos);

  // In turn: a start without an end, a reversed range, zero jobs, jobs without a range, and month
  // 13.
  for (const std::string& bad : std::vector<std::string>{"--from 2002-11 " + site.TopUrl(), "--from 2003-02 --to 2002-11 " + site.TopUrl(),
                                "--jobs 0 " + range, "--jobs 2 " + site.TopUrl(), std::string("--from 2002-13 --to 2003-01 x")}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(RunTool(Tool(), bad, m_data.Path()).status, 2);
  }
}

}  // namespace
