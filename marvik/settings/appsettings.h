#pragma once

#include "marvik/settings/inifile.h"
#include "marvik/settings/rect.h"

#include <string>

// Typed access to every setting in data.ini, each with a lazily filled cache so that the file is
// read at most once per setting while the value is known. Nothing is read at construction; a
// missing file gives every default, and the first setter creates it. A setter updates its cache
// even when the write fails, so the value holds for the rest of the run; the file is not read
// again for a setting whose cache is loaded. Getters may be called from any thread; each check and
// fill of a cache runs under the store's one lock. One class of many small functions: a getter
// and a setter for each key of data.ini, the file's one typed face, each pair a few lines.
//
// Numbers are stored as words: a getter returns 0 or 1 for the two words of its key, and -1 for
// anything else, which leaves the cache unloaded so the file is read again next time. A number
// setter caches the number as given and writes its word, or an empty value when it has none.
// Setters return WriteString's result: 0, or -1 when data.ini cannot be written.
// Strings are code page 932 bytes; an empty cached string is read from the file again.
// Setters run inside a CBatch (see CIniFile) replace the file once, when the batch ends; each of
// them then returns 0 when its value could be stored, and the batch's Commit() tells whether the
// file was written.
class CAppSettings : public CIniFile {
 public:
  // Uses data.ini in the data folder.
  CAppSettings();
  // Uses the INI file at `strPath`.
  explicit CAppSettings(std::string strPath);

  // The operations below are virtual in this order, after CIniFile's.

  // "Web" / "UserAgent-mode": 0 "Auto" (no Referer header), 1 "Munual" (send the Referer value).
  virtual int SetRefererMode(int nMode);
  virtual int GetRefererMode() const;
  // "Web" / "Referer" and "Web" / "UserAgent".
  virtual int SetReferer(const std::string& strReferer);
  virtual int SetUserAgent(const std::string& strUserAgent);
  virtual std::string GetReferer() const;
  virtual std::string GetUserAgent() const;
  // "Tree" / "DateFormat": the strftime-style format of the tree's date labels.
  virtual int SetDateFormat(const std::string& strFormat);
  virtual std::string GetDateFormat() const;
  // "WindowSize" / "Address*" and "ToolBar*": read and written each time, never cached.
  virtual CRect GetAddressBarRect() const;
  virtual void SetAddressBarRect(const CRect& rc);
  virtual CRect GetToolBarRect() const;
  virtual void SetToolBarRect(const CRect& rc);
  // "Headline" / "ID": the first line of the notices file when it was last seen to change.
  virtual std::string GetHeadlineID() const;
  virtual int SetHeadlineID(const std::string& strID);
  // "Headline" / "AutoCheck": 1 writes "enable", any other number "disable". The getter is true
  // for "enable" only; anything but "enable" or "disable" gives false and is read again next time.
  virtual int SetAutoCheck(int nAutoCheck);
  virtual bool GetAutoCheck() const;
  // "Tree" / "OpenMode": 0 "Selected" (open on selection), 1 "DoubleClick".
  virtual int SetOpenMode(int nMode);
  virtual int GetOpenMode() const;
  // "WindowSize" / "Info*": the notices window. Cached while the cached top is non-zero.
  // Rectangle setters write the Right, Left, Top and Bottom keys in that order, in one
  // replacement of the file, and return the result of the last key or of the replacement.
  virtual int SetInfoRect(const CRect& rc);
  virtual CRect GetInfoRect() const;
  // "Headline" / "Main": URL of the notices file.
  virtual std::string GetHeadlineURL() const;
  virtual int SetHeadlineURL(const std::string& strURL);
  // "Tree" / "RefreshTiming": 0 "All", 1 "None".
  virtual int SetRefreshTiming(int nTiming);
  virtual int GetRefreshTiming() const;
  // "WindowSize" / "BrowseSizeX", "BrowseSizeY": the setter writes the rectangle's right and
  // bottom; the getter returns them as cx and cy, cached while the cached right is non-zero.
  virtual CSize GetBrowseSize() const;
  virtual int SetBrowseSize(const CRect& rc);
  // "WindowSize" / "Tree*": the tree bar. Cached while the cached top is non-zero (so a tree
  // rectangle with top 0 is read from the file on every call).
  virtual CRect GetTreeRect() const;
  virtual int SetTreeRect(const CRect& rc);
  // "Tree" / "TreeView": 0 "Date", 1 "Source", 2 "Double". The getter gives 2 for every value
  // but "Date" and "Source", a missing key included, and caches it.
  virtual int SetTreeView(int nView);
  virtual int GetTreeView() const;
  // "Main" / "ZelURL": the index site's directory URL. The setter appends "/" unless the text
  // already ends in one (an empty text becomes "/").
  virtual int SetZelURL(const std::string& strURL);
  virtual std::string GetZelURL() const;
  // "Main" / "HomeURL": the start page.
  virtual int SetHomeURL(const std::string& strURL);
  virtual std::string GetHomeURL() const;
  // "Main" / "home": 0 "IE_Setting" (the browser's own home page), 1 "Original_Setting" (HomeURL).
  virtual int SetHomeMode(int nMode);
  virtual int GetHomeMode() const;
  // "Session" / "Restore": whether the tabs of the last run come back at start. 1 writes
  // "enable", any other number "disable". The getter is true for "enable" only; anything else,
  // a missing key included, gives false (the default) and is read again next time.
  virtual int SetSessionRestore(int nRestore);
  virtual bool GetSessionRestore() const;
  // "Archive" / "Jobs": how many archive months a range load downloads at once (the analysis
  // runs beside the downloads on the cores the machine has),
  // written as a decimal number. The getter gives kDefaultArchiveJobs for a missing key or
  // anything but a number from 1 up, and at most kMaxArchiveJobs.
  virtual int SetArchiveJobs(int nJobs);
  virtual int GetArchiveJobs() const;
  static constexpr int kDefaultArchiveJobs = 4;
  static constexpr int kMaxArchiveJobs = 32;

  // Section "Reading": how the tree refreshes itself while the window stays open.
  // "RefreshMinutes": the top page is reloaded every that many minutes; 0 (the default, also for
  // a missing, negative or unreadable value) never. Values above kMaxRefreshMinutes are cut.
  static constexpr int kMaxRefreshMinutes = 1440;
  int SetRefreshMinutes(int nMinutes);
  int GetRefreshMinutes() const;
  // "RefreshKeepsRange": "enable" makes a timed reload load the months of the chosen date range
  // again instead of going back to the top page alone; "disable" (the default) goes back.
  int SetRefreshKeepsRange(bool bKeeps);
  bool GetRefreshKeepsRange() const;
  // "Reading" / "NewestFirst": "1" orders the tree newest first; "0" or a missing key keeps the
  // load order.
  virtual int SetNewestFirst(bool newestFirst);
  virtual bool GetNewestFirst() const;

  // Section "Network": how long an index download may take. Read each time (a load reads them
  // once), never written by the program. A missing value, or one that is not a whole number
  // from 0 to 10^6, gives the default; 0 switches the limit off.
  // "LowSpeedBytes" and "LowSpeedSeconds": a transfer that stays below LowSpeedBytes a second
  // (default 1024) for LowSpeedSeconds (default 30) fails.
  int GetLowSpeedBytes() const;
  int GetLowSpeedSeconds() const;
  // "MaxSeconds": the longest a whole transfer may take (default 300).
  int GetMaxSeconds() const;
  static constexpr int kDefaultLowSpeedBytes = 1024;
  static constexpr int kDefaultLowSpeedSeconds = 30;
  static constexpr int kDefaultMaxSeconds = 300;

 private:
  // Caches; each holds its "not loaded" value (-1, empty, all 0) until a read or a set loads it.
  mutable int m_nRefererMode = -1;
  mutable std::string m_strReferer;
  mutable std::string m_strUserAgent;
  mutable std::string m_strDateFormat;
  mutable std::string m_strHeadlineID;
  mutable int m_nAutoCheck = -1;  // 0 for enabled, 1 for disabled
  mutable int m_nOpenMode = -1;
  mutable CRect m_rcInfo;
  mutable std::string m_strHeadlineURL;
  mutable int m_nRefreshTiming = -1;
  mutable CRect m_rcBrowse;  // only right and bottom are used
  mutable CRect m_rcTree;
  mutable int m_nTreeView = -1;
  mutable std::string m_strZelURL;
  mutable std::string m_strHomeURL;
  mutable int m_nHomeMode = -1;
  mutable int m_nSessionRestore = -1;  // 0 for enabled, 1 for disabled
  mutable int m_nArchiveJobs = 0;  // 0: not loaded
  mutable int m_nRefreshMinutes = -1;
  mutable int m_nRefreshKeepsRange = -1;  // 0 for disabled, 1 for enabled
  mutable int m_nNewestFirst = -1;
};
