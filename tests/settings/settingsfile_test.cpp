// How often the store touches data.ini: it reads the file once and serves every getter from that,
// a batch of setters replaces the file once, and a process killed at any moment of a batch
// leaves the file with all of the batch or none of it.
#include "marvik/settings/appsettings.h"
#include "marvik/settings/inidocument.h"
#include "tests/support/filewatch.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace {

using marvik::test::CFileWatch;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

// A data.ini with a value for every key the start asks for, and lines the program does not know.
const std::string kFullIni =
    "; kept by hand\r\n[Main]\r\nhome=Original_Setting\r\nHomeURL=http://home/\r\nZelURL=http://site/\r\n"
    "[Tree]\r\nTreeView=Date\r\nOpenMode=Selected\r\nDateFormat=%Y\r\nRefreshTiming=All\r\n"
    "[Web]\r\nUserAgent=agent\r\nReferer=ref\r\nUserAgent-mode=Auto\r\n"
    "[Headline]\r\nMain=http://site/info.dat\r\nAutoCheck=enable\r\nID=stamp\r\n"
    "[WindowSize]\r\nTreeRight=180\r\nTreeLeft=0\r\nTreeTop=0\r\nTreeBottom=400\r\n"
    "[Session]\r\nRestore=enable\r\n[Other]\r\nunknown=1\r\n";

// Every getter, each twice, as the start and the first tab call them.
void CallEveryGetter(const CAppSettings& settings) {
  for (int round = 0; round < 2; ++round) {
    settings.GetHomeMode(), settings.GetHomeURL(), settings.GetZelURL(), settings.GetTreeView();
    settings.GetOpenMode(), settings.GetDateFormat(), settings.GetRefreshTiming(), settings.GetUserAgent();
    settings.GetReferer(), settings.GetRefererMode(), settings.GetHeadlineURL(), settings.GetAutoCheck();
    settings.GetHeadlineID(), settings.GetTreeRect(), settings.GetInfoRect(), settings.GetBrowseSize();
    settings.GetToolBarRect(), settings.GetAddressBarRect(), settings.GetSessionRestore();
    settings.GetArchiveJobs(), settings.GetRefreshMinutes(), settings.GetRefreshKeepsRange();
    settings.GetNewestFirst();
  }
}

class SettingsFileTest : public ::testing::Test {
 protected:
  marvik::test::CTempDir m_dir;
  std::string m_path = m_dir.File("data.ini");
};

TEST_F(SettingsFileTest, GettersReadDataIniOnceAndTheProgramsOwnWritesDoNotReadItAgain) {
  ASSERT_TRUE(WriteFileBytes(m_path, kFullIni));
  CFileWatch watch(m_dir.Path(), "data.ini");
  ASSERT_TRUE(watch.IsWatching());
  CAppSettings settings(m_path);

  CallEveryGetter(settings);
  EXPECT_EQ(watch.Opens(), 1);

  // Values that are never cached (an empty text, a tree rectangle with top 0) come from memory.
  EXPECT_EQ(settings.SetReferer(""), 0);
  EXPECT_EQ(settings.SetTreeRect(CRect{0, 0, 200, 300}), 0);
  EXPECT_EQ(settings.GetReferer(), "");
  EXPECT_EQ(settings.GetTreeRect(), (CRect{0, 0, 200, 300}));
  CallEveryGetter(settings);
  EXPECT_EQ(watch.Opens(), 1);
  EXPECT_EQ(watch.Replacements(), 2);
  // Lines the program does not know survive its writes.
  const std::string bytes = ReadFileBytes(m_path);
  EXPECT_NE(bytes.find("; kept by hand\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("[Other]\r\nunknown=1\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, AChangeByAnotherProgramIsReadAgainAndSurvivesTheNextWrite) {
  ASSERT_TRUE(WriteFileBytes(m_path, "[Web]\r\nReferer=ref\r\n"));
  CAppSettings settings(m_path);
  EXPECT_EQ(settings.GetReferer(), "ref");
  EXPECT_EQ(settings.GetUserAgent(), "");

  // In place (same inode) and by a rename (a new inode), as editors do either.
  ASSERT_TRUE(WriteFileBytes(m_path, "[Web]\r\nReferer=ref\r\nUserAgent=edited\r\n"));
  EXPECT_EQ(settings.GetUserAgent(), "edited");
  const std::string renamed = m_dir.File("data.ini.new");
  ASSERT_TRUE(WriteFileBytes(renamed, "[Web]\r\nReferer=ref\r\nUserAgent=edited\r\n[Mine]\r\nkey=1\r\n"));
  ASSERT_EQ(::rename(renamed.c_str(), m_path.c_str()), 0);
  EXPECT_EQ(settings.SetHomeURL("http://home/"), 0);
  EXPECT_EQ(ReadFileBytes(m_path),
            "[Web]\r\nReferer=ref\r\nUserAgent=edited\r\n[Mine]\r\nkey=1\r\n[Main]\r\nHomeURL=http://home/\r\n");
}

TEST_F(SettingsFileTest, ABatchReplacesTheFileOnceWhenItEnds) {
  ASSERT_TRUE(WriteFileBytes(m_path, kFullIni));
  CFileWatch watch(m_dir.Path(), "data.ini");
  CAppSettings settings(m_path);
  {
    CAppSettings::CBatch batch(settings);
    EXPECT_EQ(settings.SetHomeURL("http://new/"), 0);
    EXPECT_EQ(settings.SetTreeView(1), 0);
    EXPECT_EQ(settings.SetInfoRect(CRect{1, 2, 3, 4}), 0);  // a batch of its own inside
    EXPECT_EQ(settings.SetAutoCheck(0), 0);
    EXPECT_EQ(settings.GetHomeURL(), "http://new/");
    EXPECT_EQ(settings.ReadString("WindowSize", "InfoTop"), "2");
    EXPECT_EQ(watch.Replacements(), 0);
    EXPECT_EQ(ReadFileBytes(m_path), kFullIni);
  }
  EXPECT_EQ(watch.Replacements(), 1);
  const CAppSettings reread(m_path);
  EXPECT_EQ(reread.GetHomeURL(), "http://new/");
  EXPECT_EQ(reread.GetTreeView(), 1);
  EXPECT_EQ(reread.GetInfoRect(), (CRect{1, 2, 3, 4}));
  EXPECT_FALSE(reread.GetAutoCheck());
  EXPECT_EQ(reread.ReadString("Other", "unknown"), "1");

  // A batch that sets nothing writes nothing.
  { CAppSettings::CBatch batch(settings); }
  EXPECT_EQ(watch.Replacements(), 1);
}

TEST_F(SettingsFileTest, ABatchThatCannotBeWrittenLeavesTheFileAndKeepsTheValues) {
  ASSERT_TRUE(WriteFileBytes(m_path, kFullIni));
  ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0555), 0);
  CAppSettings settings(m_path);
  CAppSettings::CBatch batch(settings);
  EXPECT_EQ(settings.SetHomeURL("http://new/"), 0);
  EXPECT_EQ(settings.SetReferer("new"), 0);
  EXPECT_EQ(batch.Commit(), -1);
  EXPECT_EQ(batch.Commit(), -1);
  EXPECT_EQ(ReadFileBytes(m_path), kFullIni);
  EXPECT_EQ(settings.GetHomeURL(), "http://new/");
  EXPECT_EQ(settings.GetReferer(), "new");
  // The lines held are dropped with the failed write: what is read now is the file's.
  EXPECT_EQ(settings.ReadString("Main", "HomeURL"), "http://home/");
}

// The child sets the same generation number into many keys, one batch per generation, for ever;
// it is killed at a random moment. The file must then hold one generation in every key.
TEST_F(SettingsFileTest, AProcessKilledDuringBatchesLeavesOneWholeGeneration) {
  ASSERT_TRUE(WriteFileBytes(m_path, kFullIni));
  constexpr int kKeys = 14;
  std::mt19937 random(12345);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CAppSettings settings(m_path);
      for (long generation = 1;; ++generation) {
        CAppSettings::CBatch batch(settings);
        const std::string value = std::to_string(generation);
        for (int key = 0; key < kKeys; ++key) settings.WriteString("Batch", "Key" + std::to_string(key), value);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 30000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    const CIniDocument document(ReadFileBytes(m_path));
    const std::string first = document.Value("Batch", "Key0");
    for (int key = 1; key < kKeys; ++key) EXPECT_EQ(document.Value("Batch", "Key" + std::to_string(key)), first);
    EXPECT_EQ(document.Value("Other", "unknown"), "1");
  }
}

}  // namespace
