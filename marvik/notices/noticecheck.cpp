/*
 * Carries one check from the settings through the download to the decision; a Settle without an
 * earlier Fetch finds m_nChanged at -1 and reports nothing.
 */
#include "marvik/notices/noticecheck.h"

#include "marvik/notices/noticefile.h"
#include "marvik/settings/appsettings.h"

// Holds copies of all that Fetch needs, so Fetch never touches the settings object.
CNoticeCheck::CNoticeCheck(std::string url, std::string lastSeen)
    : m_strUrl(std::move(url)), m_strLastSeen(std::move(lastSeen)), m_strPath(CNoticeFile::Path()) {}

std::optional<CNoticeCheck> CNoticeCheck::FromSettings(const CAppSettings& settings) {
  if (!settings.GetAutoCheck()) return std::nullopt;
  return CNoticeCheck(settings.GetHeadlineURL(), settings.GetHeadlineID());
}

void CNoticeCheck::Fetch() { m_nChanged = CNoticeFile::CheckStamp(m_strUrl, m_strPath, m_strLastSeen, m_strStamp); }

bool CNoticeCheck::Settle(CAppSettings& settings) const {
  const bool news = m_nChanged == 0 && m_strStamp != settings.GetHeadlineID();
  if (news) settings.SetHeadlineID(m_strStamp);
  return news;
}
