// data.ini that cannot be written (read-only, a missing folder, a full disk): the first failed
// write of a run is told once, naming the file and the cause, and the values set hold in memory.
#include "marvik/settings/appsettings.h"
#include "tests/support/smalldisk.h"
#include "tests/support/reportlog.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

using marvik::test::CSmallDisk;
using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

const std::string kIni = "[Main]\r\nHomeURL=http://home/\r\n";

// Setters of every kind, a batch among them; `tag` makes the values of one round its own.
void SetEverything(CAppSettings& settings, const std::string& tag) {
  settings.SetHomeURL("http://" + tag + "/");
  settings.SetTreeView(0);
  settings.SetTreeRect(CRect{0, 0, 180, 400});
  CAppSettings::CBatch batch(settings);
  settings.SetReferer(tag);
  settings.SetAutoCheck(1);
}

void ExpectEverythingHolds(const CAppSettings& settings, const std::string& tag) {
  EXPECT_EQ(settings.GetHomeURL(), "http://" + tag + "/");
  EXPECT_EQ(settings.GetTreeView(), 0);
  EXPECT_EQ(settings.GetReferer(), tag);
  EXPECT_TRUE(settings.GetAutoCheck());
}

// Without write permission bits the file or folder is read-only for the super-user too, so the
// cases hold for whoever runs them. A listener set after the first failure is given it then.
TEST(IniSaveProblemTest, AnUnwritableFileIsToldOnceWithItsPathAndCause) {
  const struct {
    const char* name;
    bool folder;        // the folder is read-only, else data.ini
    bool missing;       // instead: data.ini's folder does not exist
    bool listenLate;    // the listener is set after the first failure
    const char* reason;
    const char* lasting;
  } cases[] = {
      {"read-only data.ini", false, false, false, "(読み取り専用)", "保存されません。"},
      {"read-only folder, listener set late", true, false, true, "(読み取り専用)", "保存されません。"},
      {"missing folder", false, true, false, "(No such file or directory)", "保存されないことがあります。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTempDir dir;
    const std::string path = c.missing ? dir.File("gone/data.ini") : dir.File("data.ini");
    if (!c.missing) {
      ASSERT_TRUE(WriteFileBytes(path, kIni));
      ASSERT_EQ(::chmod(c.folder ? dir.Path().c_str() : path.c_str(), c.folder ? 0555 : 0444), 0);
    }
    CAppSettings settings(path);
    marvik::test::CReportLog reports;
    if (!c.listenLate) settings.OnSaveProblem(reports.Listener());
    EXPECT_EQ(settings.SetHomeURL("http://first/"), -1);
    if (c.listenLate) {
      EXPECT_TRUE(reports.Texts().empty());
      settings.OnSaveProblem(reports.Listener());
    }
    ASSERT_EQ(reports.Texts().size(), 1u);
    for (const char* tag : {"one", "two", "three"}) SetEverything(settings, tag);

    ASSERT_EQ(reports.Texts().size(), 1u);
    const std::string text = reports.Texts().front();
    EXPECT_EQ(text.rfind("data.ini に書き込めません ", 0), 0u) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find(c.lasting), std::string::npos) << text;
    ExpectEverythingHolds(settings, "three");
    if (!c.missing) {
      EXPECT_EQ(ReadFileBytes(path), kIni);
    }
    ::chmod(dir.Path().c_str(), 0755);
  }
}

// A full disk is told once; once there is room again the writes succeed, and a disk that fills
// up again later in the run is not told a second time.
TEST(IniSaveProblemTest, AFullDiskIsToldOnceInTheRun) {
  CSmallDisk disk("size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  const std::string path = disk.File("data.ini");
  ASSERT_TRUE(WriteFileBytes(path, kIni));
  CAppSettings settings(path);
  marvik::test::CReportLog reports;
  settings.OnSaveProblem(reports.Listener());
  EXPECT_EQ(settings.SetReferer("fits"), 0);
  EXPECT_TRUE(reports.Texts().empty());

  ASSERT_TRUE(disk.Fill("filler"));
  const std::string before = ReadFileBytes(path);
  for (const char* tag : {"one", "two", "three"}) SetEverything(settings, tag);
  EXPECT_EQ(settings.SetHomeURL("http://full/"), -1);
  ASSERT_EQ(reports.Texts().size(), 1u);
  const std::string text = reports.Texts().front();
  EXPECT_NE(text.find("(ディスクに空きがありません)"), std::string::npos) << text;
  EXPECT_NE(text.find(path), std::string::npos) << text;
  EXPECT_NE(text.find("保存されないことがあります。"), std::string::npos) << text;
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(settings.GetHomeURL(), "http://full/");
  EXPECT_EQ(settings.GetReferer(), "three");

  std::filesystem::remove(disk.File("filler"));
  EXPECT_EQ(settings.SetHomeURL("http://room/"), 0);
  EXPECT_EQ(CAppSettings(path).GetHomeURL(), "http://room/");
  ASSERT_TRUE(disk.Fill("filler"));
  EXPECT_EQ(settings.SetHomeURL("http://full-again/"), -1);
  EXPECT_EQ(reports.Texts().size(), 1u);
}

}  // namespace
