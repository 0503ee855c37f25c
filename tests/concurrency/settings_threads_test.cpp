// The settings store used from several plain threads at once while every set rewrites
// data.ini: each thread sets a key of its own, all of them set the same keys, and readers go
// through the store and through a second reader of the file itself.
#include "marvik/settings/appsettings.h"
#include "marvik/settings/inidocument.h"
#include "marvik/settings/inifile.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRounds = 25;

// A text setting, reached through the store's typed setter and getter and by its place in
// the file.
struct TextKey {
  int (CAppSettings::*set)(const std::string&);
  std::string (CAppSettings::*get)() const;
  const char* section;
  const char* key;
};

// One key per writer thread.
const TextKey kOwnKeys[] = {
    {&CAppSettings::SetDateFormat, &CAppSettings::GetDateFormat, "Tree", "DateFormat"},
    {&CAppSettings::SetReferer, &CAppSettings::GetReferer, "Web", "Referer"},
    {&CAppSettings::SetUserAgent, &CAppSettings::GetUserAgent, "Web", "UserAgent"},
    {&CAppSettings::SetHomeURL, &CAppSettings::GetHomeURL, "Main", "HomeURL"},
};
constexpr int kWriters = static_cast<int>(std::size(kOwnKeys));

std::string OwnValue(int writer, int round) { return "w" + std::to_string(writer) + "-" + std::to_string(round); }
std::string SharedUrl(int writer, int round) {
  return "http://w" + std::to_string(writer) + "/" + std::to_string(round) + "/";
}
// The shared rectangle of a writer's round: all four sides equal, top never 0 (so it is cached).
int SharedSide(int writer, int round) { return 1 + writer * 100 + round; }

// Whether `value` is "init" or one that `make(writer, round)` gives for some writer and round.
template <typename Make>
bool WasWritten(const std::string& value, Make make, int onlyWriter = -1) {
  if (value == "init" || value == "http://init/") return true;
  for (int w = 0; w < kWriters; ++w) {
    if (onlyWriter >= 0 && w != onlyWriter) continue;
    for (int r = 0; r < kRounds; ++r) {
      if (value == make(w, r)) return true;
    }
  }
  return false;
}

TEST(SettingsThreadsTest, ThreadsSetOwnAndSharedKeysWhileOthersReadTheStoreAndTheFile) {
  marvik::test::CTempDir dir;
  const std::string path = dir.File("data.ini");
  ASSERT_TRUE(marvik::test::WriteFileBytes(path,
                                           "[Main]\r\nZelURL=http://init/\r\nHomeURL=init\r\nKeep=me\r\n"
                                           "[Tree]\r\nDateFormat=init\r\n[Web]\r\nReferer=init\r\nUserAgent=init\r\n"));
  CAppSettings settings(path);

  std::atomic<int> notWritten{0};
  std::atomic<int> lostOwn{0};
  std::atomic<int> tornRects{0};
  std::atomic<int> fileFaults{0};
  auto checkRect = [&](const CRect& rc) {
    if (rc.left != rc.top || rc.right != rc.top || rc.bottom != rc.top) ++tornRects;
  };

  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      const TextKey& own = kOwnKeys[w];
      for (int r = 0; r < kRounds; ++r) {
        if ((settings.*own.set)(OwnValue(w, r)) != 0) ++fileFaults;
        if (settings.SetZelURL(SharedUrl(w, r)) != 0) ++fileFaults;
        const int side = SharedSide(w, r);
        if (settings.SetInfoRect(CRect{side, side, side, side}) != 0) ++fileFaults;
        // Nobody else sets this thread's key: it reads back what it set last.
        if ((settings.*own.get)() != OwnValue(w, r)) ++lostOwn;
        if (!WasWritten(settings.GetZelURL(), SharedUrl)) ++notWritten;
        checkRect(settings.GetInfoRect());
      }
    });
  }

  std::atomic<bool> done{false};
  std::atomic<int> storeReads{0};
  std::atomic<int> fileReads{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i) {
    readers.emplace_back([&] {
      do {
        for (int w = 0; w < kWriters; ++w) {
          if (!WasWritten((settings.*kOwnKeys[w].get)(), OwnValue, w)) ++notWritten;
        }
        if (!WasWritten(settings.GetZelURL(), SharedUrl)) ++notWritten;
        checkRect(settings.GetInfoRect());
        ++storeReads;
      } while (!done);
    });
  }
  // A second reader of the same file, with no share in the store's lock or caches: each file
  // it opens must be a whole one, whatever write is under way.
  readers.emplace_back([&] {
    const CIniFile file(path);
    do {
      for (int w = 0; w < kWriters; ++w) {
        if (!WasWritten(file.ReadString(kOwnKeys[w].section, kOwnKeys[w].key), OwnValue, w)) ++notWritten;
      }
      if (!WasWritten(file.ReadString("Main", "ZelURL"), SharedUrl)) ++notWritten;
      if (file.ReadString("Main", "Keep") != "me") ++fileFaults;
      ++fileReads;
    } while (!done);
  });

  for (std::thread& writer : writers) writer.join();
  done = true;
  for (std::thread& reader : readers) reader.join();

  EXPECT_GT(storeReads.load(), 0);
  EXPECT_GT(fileReads.load(), 0);
  EXPECT_EQ(notWritten.load(), 0);
  EXPECT_EQ(lostOwn.load(), 0);
  EXPECT_EQ(tornRects.load(), 0);
  EXPECT_EQ(fileFaults.load(), 0);

  // The file afterwards: each key once, with its last value; the shared keys agree with what
  // the store holds; the key the store does not know is kept; no temporary file is left.
  const std::string bytes = marvik::test::ReadFileBytes(path);
  const CIniDocument document(bytes);
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(document.Value(kOwnKeys[w].section, kOwnKeys[w].key), OwnValue(w, kRounds - 1));
  }
  CAppSettings reread(path);
  EXPECT_EQ(reread.GetZelURL(), settings.GetZelURL());
  EXPECT_EQ(reread.GetInfoRect(), settings.GetInfoRect());
  checkRect(reread.GetInfoRect());
  EXPECT_EQ(document.Value("Main", "Keep"), "me");
  int keyLines = 0;
  for (size_t at = bytes.find('='); at != std::string::npos; at = bytes.find('=', at + 1)) ++keyLines;
  EXPECT_EQ(keyLines, 6 + 4) << bytes;  // the six keys of the start, the four of the rectangle
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "data.ini");
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
