// Local-copy names made from hostile URL paths stay one file name inside the data folder, and
// loads from such URLs work or fail with the download message, writing nothing elsewhere.
#include "marvik/index/copyvalidators.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/platform/notifier.h"
#include "marvik/platform/textfile.h"
#include "tests/index/recordingnotifier.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

using marvik::test::CIndexSiteProcess;
using marvik::test::CRecordingNotifier;
using marvik::test::CTempDir;

const std::string kDownloadFailed = "トップページのダウンロードに失敗しました。";
// The longest name the crash-safe writer can create: NAME_MAX less its ".tmp-XXXXXX".
constexpr size_t kMaxName = NAME_MAX - 11;

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// The data folder is a folder inside a fresh one, so that a file written beside it shows.
class LocalCopyPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(Data());
    ::setenv("MARVIK_DATA_DIR", Data().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("MARVIK_DATA_DIR"); }

  std::string Data() const { return m_root.File("data/"); }

  // The name part of the local copy of `url`, after checking that it is one file name in the
  // data folder that can really be written.
  std::string CheckedName(const std::string& url) {
    const std::string path = CIndexStore::LocalCopyPath(url);
    EXPECT_TRUE(path.starts_with(Data())) << path;
    const std::string name = path.substr(std::min(path.size(), Data().size()));
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_NE(name, "");
    EXPECT_NE(name, ".");
    EXPECT_NE(name, "..");
    EXPECT_LE(name.size(), kMaxName);
    EXPECT_TRUE(name.ends_with(".zel")) << name;
    EXPECT_TRUE(marvik::WriteTextFile(path, "x")) << name;
    EXPECT_EQ(Entries(Data()).count(name), 1u) << name;
    return name;
  }

  CTempDir m_root;
};

TEST_F(LocalCopyPathTest, NamesStayOneFileNameInTheDataFolder) {
  const std::string a239(239, 'a');
  const std::string a300(300, 'a');
  const std::string a5000(5000, 'a');  // longer than PATH_MAX
  const struct {
    std::string url;
    std::string name;  // "" for a name that is cut
  } cases[] = {
      // Names of pages as they have always been stored.
      {"http://h/orvantis/", "_orvantis_.zel"},
      {"http://h/orvantis/sa2611.html", "_orvantis_sa2611.html.zel"},
      {"http://h/", "_.zel"},
      {"http://h", "_.zel"},
      {"http://h/" + a239, "_" + a239 + ".zel"},  // the longest name kept as it is
      {"http://user:pw@h:8080/dir/page.html", "_dir_page.html.zel"},
      // Without a scheme a URL is http, as its download is.
      {"h/orvantis/", "_orvantis_.zel"},
      {"h:8080/orvantis/sa2611.html", "_orvantis_sa2611.html.zel"},
      {"ftp.h/orvantis/", "_orvantis_.zel"},
      // A query or a fragment tells pages with one path apart: each gets a name of its own.
      {"http://h/index.cgi?page=", "_index.cgi#%3Fpage=.zel"},
      {"http://h/index.cgi?page=sa2611.html", "_index.cgi#%3Fpage=sa2611.html.zel"},
      {"http://h/index.cgi?page=sa2612.html", "_index.cgi#%3Fpage=sa2612.html.zel"},
      {"http://user:pw@h:8080/dir/page.html?x=1#top", "_dir_page.html#%3Fx=1%23top.zel"},
      {"http://h/orvantis/#topsa2611.html", "_orvantis_#%23topsa2611.html.zel"},
      {"http://h/a?b%3Fc/d", "_a#%3Fb%253Fc%2Fd.zel"},
      {"http://h/a%3Fb", "_a%3Fb.zel"},  // an encoded "?" in the path is no query
      // Dot segments are resolved before the name is made.
      {"http://h/a/../b/", "_b_.zel"},
      {"http://h/../../etc/passwd", "_etc_passwd.zel"},
      {"http://h/orvantis/../..", "_.zel"},
      {"http://h/..", "_.zel"},
      {"http://h/.", "_.zel"},
      // Encoded slashes and dots stay encoded: plain characters of one name.
      {"http://h/..%2F..%2Fetc%2Fpasswd", "_..%2F..%2Fetc%2Fpasswd.zel"},
      {"http://h/%2F", "_%2F.zel"},
      {"http://h/a%2Fb", "_a%2Fb.zel"},
      {"http://h/%2e%2e/x", "_%2e%2e_x.zel"},
      {"http://h//", "__.zel"},
      // The query and fragment are not part of the path; their slashes are encoded.
      {"http://h/orvantis/?q=/../../x#/..", "_orvantis_#%3Fq=%2F..%2F..%2Fx%23%2F...zel"},
      // Control characters make the URL unusable: it has no path.
      {"http://h/a\x01" "b", ".zel"},
      {"http://h/a\nb", ".zel"},
      {"http://h/a\x7f" "b", ".zel"},
      {"", ".zel"},
      // Too long for a file name: cut, with a hash of the whole name.
      {"http://h/" + a239 + "b", ""},
      {"http://h/" + a300, ""},
      {"http://h/" + a5000, ""},
      {"http://h/" + std::string(200, 'a') + "/" + a300, ""},
  };
  std::set<std::string> cutNames;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.substr(0, 80));
    const std::string name = CheckedName(c.url);
    if (!c.name.empty()) {
      EXPECT_EQ(name, c.name);
      continue;
    }
    EXPECT_EQ(name.size(), kMaxName);
    std::string full = "/" + c.url.substr(std::string("http://h/").size());
    std::replace(full.begin(), full.end(), '/', '_');
    EXPECT_EQ(name.substr(0, kMaxName - 21), full.substr(0, kMaxName - 21));
    EXPECT_EQ(name[kMaxName - 21], '~');
    EXPECT_TRUE(cutNames.insert(name).second) << "two long paths share a name";
    EXPECT_EQ(CIndexStore::LocalCopyPath(c.url), Data() + name) << "the same every time";
  }
  EXPECT_EQ(Entries(m_root.Path()), std::set<std::string>{"data"});
}

TEST_F(LocalCopyPathTest, LoadsFromHostileUrlsWorkOrShowTheMessage) {
  CIndexSiteProcess site;
  ASSERT_TRUE(site.IsRunning());
  CRecordingNotifier notifier;
  marvik::SetNotifier(&notifier);
  marvik::site::SiteOptions options;
  options.baseUrl = site.Url();
  const int top = static_cast<int>(marvik::site::CSiteGenerator(options).TopArticles().size());
  const struct {
    std::string path;  // after the site's root URL
    bool fails;
    int added;
  } cases[] = {
      {"orvantis/?q=/../../x", false, top},
      {"orvantis/../orvantis/", false, top},
      {"../../../tmp/escape", false, 0},  // a 404 page
      {"..%2F..%2Ftmp%2Fescape", false, 0},
      {"orvantis%2F", false, top},  // the server decodes the slash; the name keeps it encoded
      {std::string(300, 'a'), false, 0},
      {std::string(5000, 'a'), false, 0},
      {"a\x01" "b", true, 0},
  };
  CIndexStore store;
  std::set<std::string> names;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80));
    const std::string url = site.Url() + c.path;
    const int before = store.GetCount();
    store.Load(url, CIndexStore::kDownloadAndAnalyse);
    EXPECT_EQ(notifier.Messages(), c.fails ? std::vector<std::string>{kDownloadFailed} : std::vector<std::string>{});
    EXPECT_EQ(store.GetCount(), before + c.added);
    if (!c.fails) names.insert(CIndexStore::LocalCopyPath(url).substr(Data().size()));
    // Index pages come with validators, kept beside their copies; error pages come without.
    if (c.added > 0) names.insert(ValidatorFilePath(CIndexStore::LocalCopyPath(url)).substr(Data().size()));
    notifier.Clear();
  }
  marvik::SetNotifier(nullptr);
  EXPECT_EQ(Entries(Data()), names);
  EXPECT_EQ(Entries(m_root.Path()), std::set<std::string>{"data"});
}

}  // namespace
