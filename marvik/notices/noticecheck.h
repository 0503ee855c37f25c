#pragma once

#include <optional>
#include <string>

class CAppSettings;

// The check for new notices, in two halves so that its download can run on any thread: Fetch
// downloads info.dat and compares its stamp with the last-seen ID, blocking; Settle then decides
// against the settings as they are by then. The blocking check and the background one both are
// these two steps.
class CNoticeCheck final {
 public:
  // The check the settings ask for now (the notices URL and the last-seen ID); nullopt with the
  // "AutoCheck" setting off: no network access at all then.
  static std::optional<CNoticeCheck> FromSettings(const CAppSettings& settings);

  // Downloads info.dat into the data folder and compares its stamp with the last-seen ID
  // (CNoticeFile::CheckStamp). Blocks for the download.
  void Fetch();
  // True when the fetched stamp differs from the ID stored now (checks may overlap: the first to
  // settle reports the news); the stamp then becomes the stored ID. False as well when no
  // info.dat could be read at all.
  bool Settle(CAppSettings& settings) const;

 private:
  CNoticeCheck(std::string url, std::string lastSeen);

  std::string m_strUrl;
  std::string m_strLastSeen;
  std::string m_strPath;
  std::string m_strStamp;
  int m_nChanged = -1;  // CheckStamp's result: 0 when the stamp differs from the last-seen ID
};
