/*
 * Checks how CAppSettings reads, caches and writes the keys of data.ini. A typical test writes the
 * file by hand, opens a store on it and calls a getter or setter, then changes the file behind the
 * store and reads again: the old answer shows that the value was cached, the new one that it came
 * from disk. The order of these steps therefore matters, and a new store is needed wherever an
 * empty cache is assumed. Settings that follow the same rules share a table of accessors, so one
 * test body covers them all. Written files are compared byte for byte, with their key order and
 * CRLF line ends.
 */
#include "marvik/settings/appsettings.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

// A store on data.ini in a fresh folder; the file is written by hand to stand for another writer.
class AppSettingsTest : public ::testing::Test {
 protected:
  // Replaces data.ini with `bytes`, or removes it for std::nullopt.
  void WriteIni(const std::optional<std::string>& bytes) {
    // remove() accepts a file that is not there, so this also works before anything has been
    // written.
    std::filesystem::remove(m_path);
    if (bytes) {
      // ASSERT only leaves this helper. The calling test runs on, though it is already marked as
      // failed.
      ASSERT_TRUE(WriteFileBytes(m_path, *bytes));
    }
  }
  // A data.ini holding one key.
  static std::string Ini(const std::string& section, const std::string& key, const std::string& value) {
    // These are also the exact bytes a setter leaves when it starts without a file, so the result
    // serves both as input and as expected output.
    return "[" + section + "]\r\n" + key + "=" + value + "\r\n";
  }
  std::string IniBytes() const { return ReadFileBytes(m_path); }

  marvik::test::CTempDir m_dir;
  // Must stay below m_dir: members are initialised in the order of their declaration, and this one
  // asks m_dir for the path.
  std::string m_path = m_dir.File("data.ini");
};

TEST_F(AppSettingsTest, DefaultsWithoutDataIniAndNoFileUntilASetterRuns) {
  // Must come before the settings object, which is given no path here and, as the last check
  // shows, keeps its data.ini in this folder.
  marvik::test::CScopedDataDir dataDir;
  const std::string path = dataDir.File("data.ini");
  CAppSettings settings;

  // -1 means that no known word is stored, which keeps it apart from the real choice 0. TreeView
  // has no such state and falls back to 2.
  EXPECT_EQ(settings.GetHomeMode(), -1);
  EXPECT_EQ(settings.GetOpenMode(), -1);
  EXPECT_EQ(settings.GetRefererMode(), -1);
  EXPECT_EQ(settings.GetRefreshTiming(), -1);
  EXPECT_EQ(settings.GetTreeView(), 2);
  EXPECT_FALSE(settings.GetAutoCheck());
  for (const std::string& text : {settings.GetHomeURL(), settings.GetZelURL(), settings.GetDateFormat(),
                                  settings.GetHeadlineURL(), settings.GetHeadlineID(), settings.GetUserAgent(),
                                  settings.GetReferer()}) {
    EXPECT_EQ(text, "");
  }
  for (const CRect& rc : {settings.GetTreeRect(), settings.GetInfoRect(), settings.GetToolBarRect(),
                          settings.GetAddressBarRect()}) {
    EXPECT_EQ(rc, CRect{});
  }
  EXPECT_EQ(settings.GetBrowseSize(), CSize{});
  // Comes after all the getters above, to show that reading alone does not create the file.
  EXPECT_FALSE(std::filesystem::exists(path));

  EXPECT_EQ(settings.SetHomeURL("http://home/"), 0);
  // The new file holds only the key that was set; the defaults of the other settings are not
  // written along with it.
  EXPECT_EQ(ReadFileBytes(path), "[Main]\r\nHomeURL=http://home/\r\n");
}

// The number settings stored as one of two words.
struct WordSetting {
  const char* name;
  const char* section;
  const char* key;
  // The text in the file that stands for the number 0; word1 stands for 1.
  const char* word0;
  const char* word1;
  // Pointers to members, so one loop can call the accessors of each row on any store, as in
  // (settings.*s.get)().
  int (CAppSettings::*get)() const;
  int (CAppSettings::*set)(int);
};

// The words are matched exactly as spelled here, so a changed spelling would make values already
// stored read as -1. Note that the referer mode is kept under the key UserAgent-mode.
const WordSetting kWordSettings[] = {
    {"home", "Main", "home", "IE_Setting", "Original_Setting", &CAppSettings::GetHomeMode,
     &CAppSettings::SetHomeMode},
    {"RefreshTiming", "Tree", "RefreshTiming", "All", "None", &CAppSettings::GetRefreshTiming,
     &CAppSettings::SetRefreshTiming},
    {"OpenMode", "Tree", "OpenMode", "Selected", "DoubleClick", &CAppSettings::GetOpenMode,
     &CAppSettings::SetOpenMode},
    {"UserAgent-mode", "Web", "UserAgent-mode", "Auto", "Munual", &CAppSettings::GetRefererMode,
     &CAppSettings::SetRefererMode},
};

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower() is undefined for negative values, which
  // bytes above 0x7F are where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(AppSettingsTest, WordGettersKnowOnlyTheirTwoWords) {
  for (const WordSetting& s : kWordSettings) {
    struct Case {
      const char* name;
      std::optional<std::string> value;
      int expected;
    } const cases[] = {
        {"word for 0", s.word0, 0},
        {"word for 1", s.word1, 1},
        {"word in other letter case", Lower(s.word0), -1},
        {"other word", "Other", -1},
        {"empty value", "", -1},
        {"missing key", std::nullopt, -1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.name);
      // For the missing key the section is still written, with another key in it, so the case does
      // not turn into one of a missing section or file.
      WriteIni(c.value ? Ini(s.section, s.key, *c.value) : Ini(s.section, "other", "x"));
      // A new store for each case; a word cached from the case before would hide the new file.
      CAppSettings settings(m_path);
      EXPECT_EQ((settings.*s.get)(), c.expected);
    }
  }
}

TEST_F(AppSettingsTest, WordGettersCacheOnlyARecognisedWord) {
  for (const WordSetting& s : kWordSettings) {
    SCOPED_TRACE(s.name);
    // "Other" gives -1, which is not kept, so the next call goes back to the file and finds word1.
    // That 1 is kept, so word0 on disk goes unseen.
    WriteIni(Ini(s.section, s.key, "Other"));
    CAppSettings settings(m_path);
    EXPECT_EQ((settings.*s.get)(), -1);
    WriteIni(Ini(s.section, s.key, s.word1));
    EXPECT_EQ((settings.*s.get)(), 1);
    WriteIni(Ini(s.section, s.key, s.word0));
    EXPECT_EQ((settings.*s.get)(), 1);
  }
}

TEST_F(AppSettingsTest, WordSettersWriteTheWordAndCacheTheNumber) {
  for (const WordSetting& s : kWordSettings) {
    struct Case {
      int value;
      const char* written;
      int readBack;  // from the same store
    } const cases[] = {
        {0, s.word0, 0},
        {1, s.word1, 1},
        {7, "", 7},    // cached as given, though the file holds no word
        {-1, "", -1},  // "not loaded": the empty value is read back as -1
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ": " + std::to_string(c.value));
      // Without a file to start from, the comparison below covers everything the setter writes.
      WriteIni(std::nullopt);
      CAppSettings settings(m_path);
      EXPECT_EQ((settings.*s.set)(c.value), 0);
      EXPECT_EQ(IniBytes(), Ini(s.section, s.key, c.written));
      // Must use the same store: a new one would read the empty value left by 7 as -1.
      EXPECT_EQ((settings.*s.get)(), c.readBack);
    }
  }
}

TEST_F(AppSettingsTest, TreeViewReadsEveryOtherValueAsBothGroupings) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
    int expected;
  } const cases[] = {
      {"Date", "Date", 0},    {"Source", "Source", 1},   {"Double", "Double", 2},
      {"date", "date", 2},    {"empty value", "", 2},    {"missing key", std::nullopt, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A bare section header stands for the missing key.
    WriteIni(c.value ? Ini("Tree", "TreeView", *c.value) : std::string("[Tree]\r\n"));
    CAppSettings settings(m_path);
    EXPECT_EQ(settings.GetTreeView(), c.expected);
    // Even the default is cached: a later change on disk is not seen.
    WriteIni(Ini("Tree", "TreeView", c.expected == 0 ? "Source" : "Date"));
    // The word now on disk means a different number in each case, Source (1) after 0 and Date (0)
    // after 1 or 2, so a getter that read the file again would be caught.
    EXPECT_EQ(settings.GetTreeView(), c.expected);
  }
}

TEST_F(AppSettingsTest, TreeViewSetterWritesThreeWords) {
  const struct {
    int value;
    const char* written;
  } cases[] = {{0, "Date"}, {1, "Source"}, {2, "Double"}, {5, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    WriteIni(std::nullopt);
    CAppSettings settings(m_path);
    EXPECT_EQ(settings.SetTreeView(c.value), 0);
    EXPECT_EQ(IniBytes(), Ini("Tree", "TreeView", c.written));
    // 5 is held as given although the file has an empty value, which a new store would read as 2.
    EXPECT_EQ(settings.GetTreeView(), c.value);
  }
}

// Numbers that are too large end in two ways. 1000 fits an int and is cut down to kMaxArchiveJobs,
// while 99999999999 does not fit and gives the default 4, as do an empty value, zero and negative
// numbers.
TEST_F(AppSettingsTest, ArchiveJobsAreAPositiveNumberWithADefaultOfFour) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
    int expected;
  } const cases[] = {
      {"missing key", std::nullopt, 4}, {"empty value", "", 4}, {"one", "1", 1},       {"eight", "8", 8},
      {"zero", "0", 4},                 {"negative", "-2", 4},  {"not a number", "4x", 4},
      {"beyond the most", "1000", CAppSettings::kMaxArchiveJobs}, {"far beyond int", "99999999999", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(c.value ? Ini("Archive", "Jobs", *c.value) : std::string("[Archive]\r\n"));
    CAppSettings settings(m_path);
    EXPECT_EQ(settings.GetArchiveJobs(), c.expected);
  }
  // The setter writes the number, and caches what a later read of it would give.
  WriteIni(std::nullopt);
  CAppSettings settings(m_path);
  EXPECT_EQ(settings.SetArchiveJobs(6), 0);
  EXPECT_EQ(IniBytes(), Ini("Archive", "Jobs", "6"));
  EXPECT_EQ(settings.GetArchiveJobs(), 6);
  EXPECT_EQ(settings.SetArchiveJobs(0), 0);
  // The second store has to read the file, so the first one must have cached the value a read
  // gives and not the 0 it was handed. By the table above, a stored "0" reads as 4.
  EXPECT_EQ(settings.GetArchiveJobs(), CAppSettings(m_path).GetArchiveJobs());
}

// AutoCheck and Session/Restore share their words and their rules.
struct SwitchSetting {
  const char* section;
  const char* key;
  bool (CAppSettings::*get)() const;
  // Takes an int although the getter returns a bool.
  int (CAppSettings::*set)(int);
};
const SwitchSetting kSwitches[] = {
    {"Headline", "AutoCheck", &CAppSettings::GetAutoCheck, &CAppSettings::SetAutoCheck},
    {"Session", "Restore", &CAppSettings::GetSessionRestore, &CAppSettings::SetSessionRestore},
};

TEST_F(AppSettingsTest, SwitchesAreEnabledOnlyByTheExactWord) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
    bool expected;
    // Whether the first answer is kept. Only the two exact words are; false for an unknown or
    // missing value stays open to a later read.
    bool cached;
  } const cases[] = {
      {"enable", "enable", true, true},
      {"disable", "disable", false, true},
      {"Enable is not recognised", "Enable", false, false},
      {"missing key", std::nullopt, false, false},
  };
  for (const SwitchSetting& s : kSwitches) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.key) + ": " + c.name);
      // The missing key is tested with an empty file here, not with an absent one.
      WriteIni(c.value ? Ini(s.section, s.key, *c.value) : std::string());
      CAppSettings settings(m_path);
      EXPECT_EQ((settings.*s.get)(), c.expected);
      // The file now says the opposite of the first answer, so the next read shows where its value
      // comes from.
      WriteIni(Ini(s.section, s.key, c.expected ? "disable" : "enable"));
      // A cached answer stays and an uncached one flips: "Enable" first reads as false and, once
      // the file says "enable", as true.
      EXPECT_EQ((settings.*s.get)(), c.cached ? c.expected : !c.expected);
    }
  }
}

TEST_F(AppSettingsTest, SwitchSettersEnableFor1Only) {
  // Being non-zero is not enough to enable a switch: 2 and -1 both write "disable".
  const struct {
    int value;
    const char* written;
    bool readBack;
  } cases[] = {{1, "enable", true}, {0, "disable", false}, {2, "disable", false}, {-1, "disable", false}};
  for (const SwitchSetting& s : kSwitches) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(s.key) + ": " + std::to_string(c.value));
      WriteIni(std::nullopt);
      CAppSettings settings(m_path);
      EXPECT_EQ((settings.*s.set)(c.value), 0);
      EXPECT_EQ(IniBytes(), Ini(s.section, s.key, c.written));
      // The cache holds the value: a change on disk is not seen.
      WriteIni(Ini(s.section, s.key, c.readBack ? "disable" : "enable"));
      EXPECT_EQ((settings.*s.get)(), c.readBack);
    }
  }
}

// The settings stored as plain text. For these an empty string means not set, where the word
// settings use -1.
struct TextSetting {
  const char* name;
  const char* section;
  const char* key;
  std::string (CAppSettings::*get)() const;
  int (CAppSettings::*set)(const std::string&);
};

// Accessor and key names can differ: HeadlineURL is stored under the key Main of section Headline,
// while HomeURL and ZelURL are in the section called Main.
const TextSetting kTextSettings[] = {
    {"HomeURL", "Main", "HomeURL", &CAppSettings::GetHomeURL, &CAppSettings::SetHomeURL},
    {"ZelURL", "Main", "ZelURL", &CAppSettings::GetZelURL, &CAppSettings::SetZelURL},
    {"DateFormat", "Tree", "DateFormat", &CAppSettings::GetDateFormat, &CAppSettings::SetDateFormat},
    {"Headline Main", "Headline", "Main", &CAppSettings::GetHeadlineURL, &CAppSettings::SetHeadlineURL},
    {"Headline ID", "Headline", "ID", &CAppSettings::GetHeadlineID, &CAppSettings::SetHeadlineID},
    {"UserAgent", "Web", "UserAgent", &CAppSettings::GetUserAgent, &CAppSettings::SetUserAgent},
    {"Referer", "Web", "Referer", &CAppSettings::GetReferer, &CAppSettings::SetReferer},
};

TEST_F(AppSettingsTest, TextSettersWriteTheirKey) {
  // Ends in "/" so that ZelURL keeps it as it is; code page 932 bytes pass unchanged.
  const std::string value = "\x83\x5c %Y/";
  for (const TextSetting& s : kTextSettings) {
    SCOPED_TRACE(s.name);
    WriteIni(std::nullopt);
    CAppSettings settings(m_path);
    EXPECT_EQ((settings.*s.set)(value), 0);
    // The byte 0x5c is the second half of a code page 932 character but also the ASCII backslash,
    // so a writer that escaped backslashes would fail here, as would one that expanded %Y.
    EXPECT_EQ(IniBytes(), Ini(s.section, s.key, value));
    // A second store starts with an empty cache, so this value has been through the file.
    EXPECT_EQ((CAppSettings(m_path).*s.get)(), value);
  }
}

TEST_F(AppSettingsTest, TextGettersCacheOnlyANonEmptyValue) {
  for (const TextSetting& s : kTextSettings) {
    SCOPED_TRACE(s.name);
    // The empty answer is not kept, so "first/" is seen as soon as it is on disk. That one is
    // kept, so "second/" is not.
    WriteIni(Ini(s.section, s.key, ""));
    CAppSettings settings(m_path);
    EXPECT_EQ((settings.*s.get)(), "");
    WriteIni(Ini(s.section, s.key, "first/"));
    EXPECT_EQ((settings.*s.get)(), "first/");
    WriteIni(Ini(s.section, s.key, "second/"));
    EXPECT_EQ((settings.*s.get)(), "first/");
  }
}

TEST_F(AppSettingsTest, ZelUrlAlwaysEndsInSlash) {
  const struct {
    const char* given;
    const char* stored;
  } cases[] = {{"http://site/", "http://site/"}, {"http://site/ar", "http://site/ar/"}, {"", "/"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    WriteIni(std::nullopt);
    CAppSettings settings(m_path);
    EXPECT_EQ(settings.SetZelURL(c.given), 0);
    // The setter completes the text before it both caches and writes it, so the getter and the
    // file agree. A slash already there is not doubled, and empty text turns into "/".
    EXPECT_EQ(settings.GetZelURL(), c.stored);
    EXPECT_EQ(IniBytes(), Ini("Main", "ZelURL", c.stored));
  }
}

// The rectangle settings of section "WindowSize".
struct RectSetting {
  const char* name;
  const char* prefix;  // key prefix of Right, Left, Top, Bottom
  // std::function lets the rows mix member pointers with lambdas. The lambdas wrap setters whose
  // result is not looked at, and return the 0 that the shared test expects.
  std::function<int(CAppSettings&, const CRect&)> set;
  std::function<CRect(CAppSettings&)> get;
  // If true, a rectangle that was set is answered from the cache as long as its top is not 0,
  // because a top of 0 counts as not loaded. If false, the getter goes to the file even after a
  // set.
  bool cachedWhileTopIsNonZero;
};

const RectSetting kRectSettings[] = {
    {"tree", "Tree", &CAppSettings::SetTreeRect, &CAppSettings::GetTreeRect, true},
    {"info", "Info", &CAppSettings::SetInfoRect, &CAppSettings::GetInfoRect, true},
    {"tool bar", "ToolBar",
     [](CAppSettings& s, const CRect& rc) {
       s.SetToolBarRect(rc);
       return 0;
     },
     &CAppSettings::GetToolBarRect, false},
    {"address bar", "Address",
     [](CAppSettings& s, const CRect& rc) {
       s.SetAddressBarRect(rc);
       return 0;
     },
     &CAppSettings::GetAddressBarRect, false},
};

// The file order is Right, Left, Top, Bottom, while CRect lists left, top, right, bottom: CRect{1,
// 2, 3, 4} becomes Right=3, Left=1, Top=2, Bottom=4.
std::string RectIni(const std::string& prefix, const CRect& rc) {
  return "[WindowSize]\r\n" + prefix + "Right=" + std::to_string(rc.right) + "\r\n" + prefix +
         "Left=" + std::to_string(rc.left) + "\r\n" + prefix + "Top=" + std::to_string(rc.top) + "\r\n" +
         prefix + "Bottom=" + std::to_string(rc.bottom) + "\r\n";
}

TEST_F(AppSettingsTest, TreeRectIsWrittenRightLeftTopBottomAndReadBackFromTheFile) {
  CAppSettings settings(m_path);
  EXPECT_EQ(settings.SetTreeRect(CRect{0, 0, 180, 400}), 0);
  EXPECT_EQ(IniBytes(), "[WindowSize]\r\nTreeRight=180\r\nTreeLeft=0\r\nTreeTop=0\r\nTreeBottom=400\r\n");
  EXPECT_EQ(settings.GetTreeRect(), (CRect{0, 0, 180, 400}));
  // Top 0 leaves the cache unloaded, so another writer's value is seen.
  WriteIni(RectIni("Tree", CRect{0, 0, 200, 300}));
  EXPECT_EQ(settings.GetTreeRect(), (CRect{0, 0, 200, 300}));
}

TEST_F(AppSettingsTest, RectangleSettersAndTheirCaches) {
  // The top of 2 makes the cache count as loaded in the rows that have one. onDisk differs in all
  // four values, so the answer shows its source.
  const CRect written{1, 2, 3, 4};
  const CRect onDisk{10, 20, 30, 40};
  for (const RectSetting& s : kRectSettings) {
    SCOPED_TRACE(s.name);
    WriteIni(std::nullopt);
    CAppSettings settings(m_path);
    EXPECT_EQ(s.set(settings, written), 0);
    EXPECT_EQ(IniBytes(), RectIni(s.prefix, written));
    WriteIni(RectIni(s.prefix, onDisk));
    EXPECT_EQ(s.get(settings), s.cachedWhileTopIsNonZero ? written : onDisk);
  }
}

TEST_F(AppSettingsTest, RectangleValuesConvertAsAtoiDoes) {
  WriteIni("[WindowSize]\r\nTreeLeft=12px\r\nTreeTop=-5\r\nTreeRight=abc\r\nBrowseSizeX= +7\r\n");
  CAppSettings settings(m_path);
  // Conversion stops at the first character that is not part of the number: "12px" gives 12 and
  // "abc" gives 0. TreeBottom is not in the file and reads as 0.
  EXPECT_EQ(settings.GetTreeRect(), (CRect{12, -5, 0, 0}));
  // The leading space and the plus sign are accepted, so " +7" gives 7; the missing BrowseSizeY
  // gives 0.
  EXPECT_EQ(settings.GetBrowseSize(), (CSize{7, 0}));
}

TEST_F(AppSettingsTest, BrowseSizeStoresRightAndBottom) {
  CAppSettings settings(m_path);
  // Right and bottom are stored as they are. Left and top are ignored, not subtracted, so the
  // width is 300 and not 299.
  EXPECT_EQ(settings.SetBrowseSize(CRect{1, 2, 300, 200}), 0);
  EXPECT_EQ(IniBytes(), "[WindowSize]\r\nBrowseSizeX=300\r\nBrowseSizeY=200\r\n");
  WriteIni("[WindowSize]\r\nBrowseSizeX=10\r\nBrowseSizeY=20\r\n");
  // The width of 300 is not 0, so the cache answers and the 10 by 20 on disk is not seen.
  EXPECT_EQ(settings.GetBrowseSize(), (CSize{300, 200}));

  // A right of 0 leaves the cache unloaded.
  EXPECT_EQ(settings.SetBrowseSize(CRect{0, 0, 0, 50}), 0);
  WriteIni("[WindowSize]\r\nBrowseSizeX=10\r\nBrowseSizeY=20\r\n");
  // The bottom of 50 makes no difference: the right value alone decides whether the cache counts
  // as loaded.
  EXPECT_EQ(settings.GetBrowseSize(), (CSize{10, 20}));
}

TEST_F(AppSettingsTest, SettersOnAReadOnlyStoreFailButTheValuesHold) {
  // Bare LF line ends differ from the CRLF the setters write, so even a rewrite that kept the same
  // value would show up in the comparison.
  const std::string before = "[Web]\nReferer=old\n";
  const struct {
    const char* name;
    bool folder;
    mode_t mode;
  } cases[] = {{"read-only data.ini", false, 0444}, {"read-only folder", true, 0555}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, because the mode set below would get in the way of the next one.
    marvik::test::CTempDir dir;
    const std::string path = dir.File("data.ini");
    ASSERT_TRUE(WriteFileBytes(path, before));
    // Permissions do not hold back a superuser, so the test has to run as an ordinary user. In the
    // second case only the folder is locked and the setters must still fail, so saving needs write
    // access to the folder too.
    ASSERT_EQ(::chmod(c.folder ? dir.Path().c_str() : path.c_str(), c.mode), 0);
    CAppSettings settings(path);

    EXPECT_EQ(settings.WriteString("Web", "Referer", "new"), -1);
    EXPECT_EQ(settings.SetReferer("new"), -1);
    EXPECT_EQ(settings.SetZelURL("http://site"), -1);
    EXPECT_EQ(settings.SetTreeView(0), -1);
    EXPECT_EQ(settings.SetAutoCheck(1), -1);
    EXPECT_EQ(settings.SetInfoRect(CRect{1, 2, 3, 4}), -1);
    // Checked after all the failed calls: none of them may leave the file shortened or partly
    // written.
    EXPECT_EQ(ReadFileBytes(path), before);

    // A failed save does not undo the cache, so this store goes on answering with the new values.
    // They are the finished ones, as with the slash added to ZelURL, and the rectangle is kept
    // because its top is 2.
    EXPECT_EQ(settings.GetReferer(), "new");
    EXPECT_EQ(settings.GetZelURL(), "http://site/");
    EXPECT_EQ(settings.GetTreeView(), 0);
    EXPECT_TRUE(settings.GetAutoCheck());
    EXPECT_EQ(settings.GetInfoRect(), (CRect{1, 2, 3, 4}));
  }
}

}  // namespace
