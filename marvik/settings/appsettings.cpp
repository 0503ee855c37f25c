/*
 * Translates typed settings to and from the text keys of the ini store that CAppSettings derives
 * from. Setters put the new value in a member, where the setting has one, and write the key;
 * getters go to the store only while that member still holds its "not read" mark, which is -1, 0
 * or an empty text depending on the setting. The file-local helpers do this for word pairs, texts
 * and rectangles and rely on the calling method to hold m_mutex. The address bar and toolbar
 * rectangles and the network limits are not cached and are read on every call.
 */
#include "marvik/settings/appsettings.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {

// A number setting that data.ini stores as one of two words (compared byte for byte).
struct WordKey {
  const char* section;
  const char* key;
  // Stands for the value 0, and word1 for 1, so the order of the two words in the constants below
  // decides what a number means.
  const char* word0;
  const char* word1;
};

constexpr WordKey kRefererMode{"Web", "UserAgent-mode", "Auto", "Munual"};  // "Munual" is the stored spelling
constexpr WordKey kOpenMode{"Tree", "OpenMode", "Selected", "DoubleClick"};
constexpr WordKey kRefreshTiming{"Tree", "RefreshTiming", "All", "None"};
constexpr WordKey kHomeMode{"Main", "home", "IE_Setting", "Original_Setting"};

// The four keys of a rectangle in section "WindowSize".
struct RectKeys {
  // Right comes before left. The constants below are filled by position, so reordering these
  // fields would silently swap keys.
  const char* right;
  const char* left;
  const char* top;
  const char* bottom;
};

constexpr char kWindowSize[] = "WindowSize";
constexpr RectKeys kAddressBarKeys{"AddressRight", "AddressLeft", "AddressTop", "AddressBottom"};
constexpr RectKeys kToolBarKeys{"ToolBarRight", "ToolBarLeft", "ToolBarTop", "ToolBarBottom"};
constexpr RectKeys kInfoKeys{"InfoRight", "InfoLeft", "InfoTop", "InfoBottom"};
constexpr RectKeys kTreeKeys{"TreeRight", "TreeLeft", "TreeTop", "TreeBottom"};

// atoi's reading of a number: optional sign and leading digits, 0 when there are none. Values
// beyond int's range are clamped instead of being undefined.
int ToInt(const std::string& text) {
  // Where long has 64 bits, "3000000000" arrives as is and the next test cuts it to INT_MAX. Where
  // long has 32 bits, strtol itself stops at the limit and the tests change nothing.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The caller holds the store's lock for each of the helpers below, so that a check and a fill
// of a cache are one step for other threads.

int ReadWord(const CIniFile& ini, const WordKey& setting, int& nCache) {
  // -1 means not read yet. A stored text that matches neither word leaves it at -1, so the caller
  // gets -1 as "no known choice" and the next call asks the store again.
  if (nCache != -1) return nCache;
  const std::string value = ini.ReadString(setting.section, setting.key);
  if (value == setting.word0) {
    nCache = 0;
  } else if (value == setting.word1) {
    nCache = 1;
  }
  return nCache;
}

int WriteWord(CIniFile& ini, const WordKey& setting, int& nCache, int nValue) {
  // The cache is set before the write and regardless of its result, so the getter returns 0 or 1
  // as just set even if storing it failed.
  nCache = nValue;
  const char* word = nValue == 0 ? setting.word0 : nValue == 1 ? setting.word1 : "";
  return ini.WriteString(setting.section, setting.key, word);
}

std::string ReadText(const CIniFile& ini, const char* section, const char* key, std::string& strCache) {
  // An empty cache counts as not read, so a setting that really is empty is looked up on each
  // call. The return is a copy, which stays valid after the caller releases the lock.
  if (strCache.empty()) strCache = ini.ReadString(section, key);
  return strCache;
}

int WriteText(CIniFile& ini, const char* section, const char* key, std::string& strCache,
              const std::string& strValue) {
  strCache = strValue;
  return ini.WriteString(section, key, strCache);
}

// A key whose text has no leading number gives 0 for that edge, through ToInt.
CRect ReadRect(const CIniFile& ini, const RectKeys& keys) {
  CRect rc;
  rc.right = ToInt(ini.ReadString(kWindowSize, keys.right));
  rc.left = ToInt(ini.ReadString(kWindowSize, keys.left));
  rc.top = ToInt(ini.ReadString(kWindowSize, keys.top));
  rc.bottom = ToInt(ini.ReadString(kWindowSize, keys.bottom));
  return rc;
}

// Writes all four keys in one replacement of the file, so that no rectangle is ever half
// stored. The result is that of the last key, or of the replacement when that failed.
int WriteRect(CIniFile& ini, const RectKeys& keys, const CRect& rc) {
  // The batch has to exist before the first WriteString and be committed after the last one; that
  // is what joins the four keys into one replacement.
  CIniFile::CBatch batch(ini);
  ini.WriteString(kWindowSize, keys.right, std::to_string(rc.right));
  ini.WriteString(kWindowSize, keys.left, std::to_string(rc.left));
  ini.WriteString(kWindowSize, keys.top, std::to_string(rc.top));
  const int last = ini.WriteString(kWindowSize, keys.bottom, std::to_string(rc.bottom));
  const int saved = batch.Commit();
  return last != 0 ? last : saved;
}

// A rectangle cached while its top is non-zero.
CRect ReadCachedRect(const CIniFile& ini, const RectKeys& keys, CRect& rcCache) {
  // A top of 0 doubles as the "not read" mark, so a rectangle at the upper edge, such as top 0 and
  // bottom 300, is read from the store on every call.
  if (rcCache.top == 0) rcCache = ReadRect(ini, keys);
  return rcCache;
}

}  // namespace

CAppSettings::CAppSettings() = default;

// Only hands the path to the store; the settings themselves are fetched later by the getters.
CAppSettings::CAppSettings(std::string strPath) : CIniFile(std::move(strPath)) {}

int CAppSettings::SetRefererMode(int nMode) {
  std::lock_guard lock(m_mutex);
  return WriteWord(*this, kRefererMode, m_nRefererMode, nMode);
}

// The const getters fill caches, so they need the lock just as the setters do: two threads may
// make the first read of a setting at the same time.
int CAppSettings::GetRefererMode() const {
  std::lock_guard lock(m_mutex);
  return ReadWord(*this, kRefererMode, m_nRefererMode);
}

int CAppSettings::SetReferer(const std::string& strReferer) {
  std::lock_guard lock(m_mutex);
  return WriteText(*this, "Web", "Referer", m_strReferer, strReferer);
}

int CAppSettings::SetUserAgent(const std::string& strUserAgent) {
  std::lock_guard lock(m_mutex);
  return WriteText(*this, "Web", "UserAgent", m_strUserAgent, strUserAgent);
}

std::string CAppSettings::GetReferer() const {
  std::lock_guard lock(m_mutex);
  return ReadText(*this, "Web", "Referer", m_strReferer);
}

std::string CAppSettings::GetUserAgent() const {
  std::lock_guard lock(m_mutex);
  return ReadText(*this, "Web", "UserAgent", m_strUserAgent);
}

int CAppSettings::SetDateFormat(const std::string& strFormat) {
  std::lock_guard lock(m_mutex);
  return WriteText(*this, "Tree", "DateFormat", m_strDateFormat, strFormat);
}

std::string CAppSettings::GetDateFormat() const {
  std::lock_guard lock(m_mutex);
  return ReadText(*this, "Tree", "DateFormat", m_strDateFormat);
}

// All four keys are read under one lock, so a SetAddressBarRect on another thread cannot mix old
// and new edges in the result.
CRect CAppSettings::GetAddressBarRect() const {
  std::lock_guard lock(m_mutex);
  return ReadRect(*this, kAddressBarKeys);
}

void CAppSettings::SetAddressBarRect(const CRect& rc) {
  std::lock_guard lock(m_mutex);
  WriteRect(*this, kAddressBarKeys, rc);
}

CRect CAppSettings::GetToolBarRect() const {
  std::lock_guard lock(m_mutex);
  return ReadRect(*this, kToolBarKeys);
}

void CAppSettings::SetToolBarRect(const CRect& rc) {
  std::lock_guard lock(m_mutex);
  WriteRect(*this, kToolBarKeys, rc);
}

std::string CAppSettings::GetHeadlineID() const {
  std::lock_guard lock(m_mutex);
  return ReadText(*this, "Headline", "ID", m_strHeadlineID);
}

int CAppSettings::SetHeadlineID(const std::string& strID) {
  std::lock_guard lock(m_mutex);
  return WriteText(*this, "Headline", "ID", m_strHeadlineID, strID);
}

int CAppSettings::SetAutoCheck(int nAutoCheck) {
  std::lock_guard lock(m_mutex);
  const bool enable = nAutoCheck == 1;
  // The cache is the reverse of the argument: 0 means enabled and 1 disabled, with -1 for not
  // read. SetAutoCheck(1) therefore stores "enable" and caches 0; an argument other than 1
  // disables.
  m_nAutoCheck = enable ? 0 : 1;
  return WriteString("Headline", "AutoCheck", enable ? "enable" : "disable");
}

bool CAppSettings::GetAutoCheck() const {
  std::lock_guard lock(m_mutex);
  if (m_nAutoCheck == -1) {
    const std::string value = ReadString("Headline", "AutoCheck");
    if (value == "enable") {
      m_nAutoCheck = 0;
    } else if (value == "disable") {
      m_nAutoCheck = 1;
    }
  }
  // A text that is neither word leaves -1 here, which reads as off and is looked up again next
  // time.
  return m_nAutoCheck == 0;
}

int CAppSettings::SetOpenMode(int nMode) {
  std::lock_guard lock(m_mutex);
  return WriteWord(*this, kOpenMode, m_nOpenMode, nMode);
}

// Returns 0 for "Selected", 1 for "DoubleClick" and -1 while the store holds neither.
int CAppSettings::GetOpenMode() const {
  std::lock_guard lock(m_mutex);
  return ReadWord(*this, kOpenMode, m_nOpenMode);
}

int CAppSettings::SetInfoRect(const CRect& rc) {
  std::lock_guard lock(m_mutex);
  m_rcInfo = rc;
  return WriteRect(*this, kInfoKeys, rc);
}

CRect CAppSettings::GetInfoRect() const {
  std::lock_guard lock(m_mutex);
  return ReadCachedRect(*this, kInfoKeys, m_rcInfo);
}

// "Main" is a key of section "Headline" here, unrelated to the section "Main" that holds the home
// page settings.
std::string CAppSettings::GetHeadlineURL() const {
  std::lock_guard lock(m_mutex);
  return ReadText(*this, "Headline", "Main", m_strHeadlineURL);
}

int CAppSettings::SetHeadlineURL(const std::string& strURL) {
  std::lock_guard lock(m_mutex);
  return WriteText(*this, "Headline", "Main", m_strHeadlineURL, strURL);
}

int CAppSettings::SetRefreshTiming(int nTiming) {
  std::lock_guard lock(m_mutex);
  return WriteWord(*this, kRefreshTiming, m_nRefreshTiming, nTiming);
}

int CAppSettings::GetRefreshTiming() const {
  std::lock_guard lock(m_mutex);
  return ReadWord(*this, kRefreshTiming, m_nRefreshTiming);
}

CSize CAppSettings::GetBrowseSize() const {
  std::lock_guard lock(m_mutex);
  // Only right and bottom of m_rcBrowse are used, as width and height. A width of 0 marks them as
  // not read.
  if (m_rcBrowse.right == 0) {
    m_rcBrowse.right = ToInt(ReadString(kWindowSize, "BrowseSizeX"));
    m_rcBrowse.bottom = ToInt(ReadString(kWindowSize, "BrowseSizeY"));
  }
  return CSize{m_rcBrowse.right, m_rcBrowse.bottom};
}

int CAppSettings::SetBrowseSize(const CRect& rc) {
  std::lock_guard lock(m_mutex);
  // Right and bottom are stored as they are, without subtracting left and top: a rectangle from
  // (0,0) to (800,600) gives 800 x 600, while one from (100,0) to (900,600) would give 900 x 600.
  m_rcBrowse = rc;
  CBatch batch(*this);
  WriteString(kWindowSize, "BrowseSizeX", std::to_string(rc.right));
  const int last = WriteString(kWindowSize, "BrowseSizeY", std::to_string(rc.bottom));
  const int saved = batch.Commit();
  return last != 0 ? last : saved;
}

CRect CAppSettings::GetTreeRect() const {
  std::lock_guard lock(m_mutex);
  return ReadCachedRect(*this, kTreeKeys, m_rcTree);
}

int CAppSettings::SetTreeRect(const CRect& rc) {
  std::lock_guard lock(m_mutex);
  m_rcTree = rc;
  return WriteRect(*this, kTreeKeys, rc);
}

int CAppSettings::SetTreeView(int nView) {
  std::lock_guard lock(m_mutex);
  m_nTreeView = nView;
  const char* word = nView == 0 ? "Date" : nView == 1 ? "Source" : nView == 2 ? "Double" : "";
  return WriteString("Tree", "TreeView", word);
}

int CAppSettings::GetTreeView() const {
  std::lock_guard lock(m_mutex);
  if (m_nTreeView == -1) {
    // "Double" is never compared: every value but the other two words means both groupings.
    const std::string value = ReadString("Tree", "TreeView");
    // One of 0, 1 or 2 is always chosen, so a single read settles the cache, even when the key has
    // no usable text.
    m_nTreeView = value == "Date" ? 0 : value == "Source" ? 1 : 2;
  }
  return m_nTreeView;
}

// The cache gets the completed URL, the same text that is written. The empty test must come first,
// because back() on an empty string is undefined.
int CAppSettings::SetZelURL(const std::string& strURL) {
  std::lock_guard lock(m_mutex);
  m_strZelURL = strURL;
  // Archive page names are appended to this URL, so it must name a directory.
  if (m_strZelURL.empty() || m_strZelURL.back() != '/') m_strZelURL.push_back('/');
  return WriteString("Main", "ZelURL", m_strZelURL);
}

std::string CAppSettings::GetZelURL() const {
  std::lock_guard lock(m_mutex);
  return ReadText(*this, "Main", "ZelURL", m_strZelURL);
}

int CAppSettings::SetHomeURL(const std::string& strURL) {
  std::lock_guard lock(m_mutex);
  return WriteText(*this, "Main", "HomeURL", m_strHomeURL, strURL);
}

std::string CAppSettings::GetHomeURL() const {
  std::lock_guard lock(m_mutex);
  return ReadText(*this, "Main", "HomeURL", m_strHomeURL);
}

int CAppSettings::SetHomeMode(int nMode) {
  std::lock_guard lock(m_mutex);
  return WriteWord(*this, kHomeMode, m_nHomeMode, nMode);
}

int CAppSettings::GetHomeMode() const {
  std::lock_guard lock(m_mutex);
  return ReadWord(*this, kHomeMode, m_nHomeMode);
}

int CAppSettings::SetSessionRestore(int nRestore) {
  std::lock_guard lock(m_mutex);
  const bool enable = nRestore == 1;
  // Same reversed coding as the automatic check: 0 is on, 1 is off, -1 is not read.
  m_nSessionRestore = enable ? 0 : 1;
  return WriteString("Session", "Restore", enable ? "enable" : "disable");
}

bool CAppSettings::GetSessionRestore() const {
  std::lock_guard lock(m_mutex);
  if (m_nSessionRestore == -1) {
    const std::string value = ReadString("Session", "Restore");
    if (value == "enable") {
      m_nSessionRestore = 0;
    } else if (value == "disable") {
      m_nSessionRestore = 1;
    }
  }
  return m_nSessionRestore == 0;
}

// The number is written as given and only the cache is limited: 0 or a negative count caches
// kDefaultArchiveJobs, which is also what GetArchiveJobs makes of the written "0" or "-2".
int CAppSettings::SetArchiveJobs(int nJobs) {
  std::lock_guard lock(m_mutex);
  // Cached as the getter would read what is written.
  m_nArchiveJobs = nJobs >= 1 ? std::min(nJobs, kMaxArchiveJobs) : kDefaultArchiveJobs;
  return WriteString("Archive", "Jobs", std::to_string(nJobs));
}

int CAppSettings::GetArchiveJobs() const {
  std::lock_guard lock(m_mutex);
  // 0 can serve as the "not read" mark because a usable count is at least 1.
  if (m_nArchiveJobs == 0) {
    // Digits only: "4x" or " -2" are not numbers of jobs, and a stray value must not stop loads.
    const std::string value = ReadString("Archive", "Jobs");
    // Six digits end at 999999, well inside int, so ToInt never has to clamp here. "0012" passes
    // and counts as 12.
    const bool digits = !value.empty() && value.size() <= 6 &&
                        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int jobs = digits ? ToInt(value) : 0;
    m_nArchiveJobs = jobs >= 1 ? std::min(jobs, kMaxArchiveJobs) : kDefaultArchiveJobs;
  }
  return m_nArchiveJobs;
}

namespace {

constexpr char kReading[] = "Reading";
// "disable" comes first, so 0 is off and 1 is on, the opposite of the automatic check and session
// restore caches.
constexpr WordKey kRefreshKeepsRange{kReading, "RefreshKeepsRange", "disable", "enable"};

// The lower bound also keeps -1, the "not read" mark, out of the cache: -5 becomes 0.
int ClampMinutes(int nMinutes) { return std::clamp(nMinutes, 0, CAppSettings::kMaxRefreshMinutes); }

}  // namespace

int CAppSettings::SetRefreshMinutes(int nMinutes) {
  std::lock_guard lock(m_mutex);
  m_nRefreshMinutes = ClampMinutes(nMinutes);
  // Unlike the job count, the limited value is what gets written, so file and cache agree.
  return WriteString(kReading, "RefreshMinutes", std::to_string(m_nRefreshMinutes));
}

int CAppSettings::GetRefreshMinutes() const {
  std::lock_guard lock(m_mutex);
  if (m_nRefreshMinutes == -1) m_nRefreshMinutes = ClampMinutes(ToInt(ReadString(kReading, "RefreshMinutes")));
  return m_nRefreshMinutes;
}

int CAppSettings::SetRefreshKeepsRange(bool bKeeps) {
  std::lock_guard lock(m_mutex);
  return WriteWord(*this, kRefreshKeepsRange, m_nRefreshKeepsRange, bKeeps ? 1 : 0);
}

bool CAppSettings::GetRefreshKeepsRange() const {
  std::lock_guard lock(m_mutex);
  // An unset choice comes back as -1 and so counts as off.
  return ReadWord(*this, kRefreshKeepsRange, m_nRefreshKeepsRange) == 1;
}

int CAppSettings::SetNewestFirst(bool newestFirst) {
  std::lock_guard lock(m_mutex);
  m_nNewestFirst = newestFirst ? 1 : 0;
  return WriteString("Reading", "NewestFirst", newestFirst ? "1" : "0");
}

bool CAppSettings::GetNewestFirst() const {
  std::lock_guard lock(m_mutex);
  // Only the exact text "1" turns this on. Any other text is cached as 0, so the store is not
  // asked again.
  if (m_nNewestFirst == -1) m_nNewestFirst = ReadString("Reading", "NewestFirst") == "1" ? 1 : 0;
  return m_nNewestFirst == 1;
}

namespace {

// A "Network" value: digits only, at most 1000000; `fallback` for anything else.
int ReadLimit(const CAppSettings& settings, const char* key, int fallback) {
  // No cache is filled here, so the three callers take no lock of their own, and a changed value
  // counts from the next call.
  const std::string value = settings.ReadString("Network", key);
  // Seven digits are needed for 1000000 itself, but they also let 9999999 through, which the range
  // test below then rejects.
  const bool digits = !value.empty() && value.size() <= 7 &&
                      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  // -1 marks an unusable text because 0 is a valid limit: "0" returns 0, while "30s" returns the
  // fallback.
  const int number = digits ? ToInt(value) : -1;
  return number >= 0 && number <= 1000000 ? number : fallback;
}

}  // namespace

int CAppSettings::GetLowSpeedBytes() const { return ReadLimit(*this, "LowSpeedBytes", kDefaultLowSpeedBytes); }

int CAppSettings::GetLowSpeedSeconds() const { return ReadLimit(*this, "LowSpeedSeconds", kDefaultLowSpeedSeconds); }

int CAppSettings::GetMaxSeconds() const { return ReadLimit(*this, "MaxSeconds", kDefaultMaxSeconds); }
