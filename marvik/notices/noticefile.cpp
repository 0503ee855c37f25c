/*
 * Fetches the notices file and decides from its first line whether there is news. CheckStamp
 * downloads first and then reads the stamp back from disk, so after a failed transfer an earlier
 * copy is what gets compared. The methods share no state but the file at the path they are given.
 */
#include "marvik/notices/noticefile.h"

#include "marvik/index/netdownloader.h"
#include "marvik/notices/noticeoutline.h"
#include "marvik/platform/datadirectory.h"
#include "marvik/platform/textfile.h"
#include "marvik/settings/inifile.h"

#include <algorithm>

namespace {

static_assert(CNoticeFile::kMaxDownloadBytes * 2 <= CNoticeOutline::kMaxFileBytes,
              "a downloaded file, each LF stored as CR LF, must be read whole");

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string CNoticeFile::Path() { return marvik::DataDirectory() + "info.dat"; }

FileDownloadResult CNoticeFile::Download(const std::string& url, const std::string& path) {
  CNetDownloader downloader;
  downloader.SetMaxBodyBytes(kMaxDownloadBytes);
  return downloader.DownloadIntoFile(url, path);
}

bool CNoticeFile::ReadStamp(const std::string& path, std::string& stamp) {
  stamp.clear();
  marvik::CTextFileReader file(path);
  if (!file.IsOpen()) return false;
  if (!file.ReadLine(stamp)) return true;
  // Without a CR, find gives npos; min turns that into the length, so erase removes nothing
  // instead of throwing.
  stamp.erase(std::min(stamp.find('\r'), stamp.size()));
  size_t begin = 0;
  while (begin < stamp.size() && IsBlank(stamp[begin])) ++begin;
  size_t end = stamp.size();
  while (end > begin && IsBlank(stamp[end - 1])) --end;
  // A line of blanks only leaves begin and end equal, so the stamp becomes empty.
  stamp = stamp.substr(begin, end - begin);
  // data.ini gives back only this much of a value: a longer stamp would never equal the stored
  // one, and the notices would count as new at every start.
  if (stamp.size() > CIniFile::kMaxValueBytes) stamp.resize(CIniFile::kMaxValueBytes);
  while (!stamp.empty() && IsBlank(stamp.back())) stamp.pop_back();
  return true;
}

int CNoticeFile::CheckStamp(const std::string& url, const std::string& path, const std::string& lastSeen,
                            std::string& stamp) {
  const FileDownloadResult result = Download(url, path);
  if (!ReadStamp(path, stamp)) return -1;
  const bool bErrorAnswer = result == FileDownloadResult::kErrorWritten || result == FileDownloadResult::kErrorKept;
  // The conditional binds last: an error answer or an equal stamp gives -1, and the stamp stays
  // filled either way.
  return bErrorAnswer || stamp == lastSeen ? -1 : 0;
}
