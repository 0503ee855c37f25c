#include "marvik/shell/page/document.h"

#include "marvik/notices/noticecheck.h"
#include "marvik/res/resourceids.h"
#include "marvik/settings/appsettings.h"
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/page/documenthost.h"

#include <algorithm>
#include <optional>

CMarvik_mDoc::CMarvik_mDoc(IDocumentHost* host) : m_pHost(host) {
  OnCommand(res::ID_FILE_CLOSE, [this] { OnCloseDocument(); });
}

CMarvik_mDoc::~CMarvik_mDoc() = default;

bool CMarvik_mDoc::OnNewDocument() {
  if (m_pHost == nullptr) return false;
  m_pSettings = m_pHost->GetSettings();
  m_pIndexStore = m_pHost->GetIndexStore();
  return m_pSettings != nullptr && m_pIndexStore != nullptr;
}

bool CMarvik_mDoc::OnOpenDocument(const QString& path) {
  if (!OnNewDocument()) return false;
  m_strPathName = path;
  return true;
}

std::string CMarvik_mDoc::GetRequestHeaders() {
  std::string block;
  if (m_pSettings->GetRefererMode() == 1) block = "Referer:" + m_pSettings->GetReferer() + "\n";
  block += "User-Agent:" + m_pSettings->GetUserAgent();
  return block;
}

// Blocks while info.dat is fetched: for callers off the UI thread. A new tab uses the background
// check instead (CNoticeDlg::CheckInBackground), the same check with its download on a worker.
int CMarvik_mDoc::CheckNotices() {
  std::optional<CNoticeCheck> check = CNoticeCheck::FromSettings(*m_pSettings);
  if (!check) return -1;
  check->Fetch();
  return check->Settle(*m_pSettings) ? 0 : -1;
}

CIndexStore* CMarvik_mDoc::GetIndexStore() { return m_pIndexStore; }

CAppSettings* CMarvik_mDoc::GetSettings() { return m_pSettings; }

void CMarvik_mDoc::OnCloseDocument() {
  // Closing the last frame deletes the document, so work on a copy.
  const std::vector<CChildFrame*> frames = m_frames;
  for (CChildFrame* frame : frames) frame->close();
}

void CMarvik_mDoc::SetTitle(const QString& title) {
  m_strTitle = title;
  m_frameTitles.clear();
  UpdateFrameTitles();
  Q_EMIT titleChanged();
}

// Several frames on one document show pages of their own (the window menu's new window), so
// each is labelled with its own page's title.
void CMarvik_mDoc::SetFrameTitle(const CChildFrame* frame, const QString& title) {
  m_strTitle = title;
  m_frameTitles[frame] = title;
  UpdateFrameTitles();
  Q_EMIT titleChanged();
}

void CMarvik_mDoc::AddFrame(CChildFrame* frame) {
  m_frames.push_back(frame);
  UpdateFrameTitles();
}

void CMarvik_mDoc::RemoveFrame(CChildFrame* frame) {
  m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), frame), m_frames.end());
  m_frameTitles.erase(frame);
  UpdateFrameTitles();
  if (m_frames.empty()) deleteLater();
}

// Each frame shows the title; while several frames show the document, each adds ":n".
void CMarvik_mDoc::UpdateFrameTitles() {
  for (size_t i = 0; i < m_frames.size(); ++i) {
    const QString suffix = m_frames.size() > 1 ? QStringLiteral(":%1").arg(i + 1) : QString();
    const auto own = m_frameTitles.find(m_frames[i]);
    m_frames[i]->setWindowTitle((own != m_frameTitles.end() ? own->second : m_strTitle) + suffix);
  }
}
