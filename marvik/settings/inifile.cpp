#include "marvik/settings/inifile.h"

#include "marvik/platform/atomicfile.h"
#include "marvik/platform/datadirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Reads the file at `path` into `bytes` and its stamp into `stamp`, both of the one file opened
// (so a replacement in between cannot pair the bytes of one version with the stamp of another).
// A missing file reads as empty with no stamp. False only when the file exists but cannot be read.
bool ReadIniFile(const std::string& path, std::string& bytes, std::optional<CFileStamp>& stamp) {
  bytes.clear();
  stamp.reset();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
  stamp = CFileStamp::OfDescriptor(fd);
  bool ok = stamp.has_value();
  char chunk[65536];
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(chunk, static_cast<size_t>(n));
  }
  const int error = errno;  // the failed read's, for the message
  ::close(fd);
  errno = error;
  return ok;
}

std::string FileName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The user's text for a failed write of `path` whose errno was `error`; `unreadable` when the
// file that was there could not be read. A file or folder without write permission bits comes
// as EACCES from WriteFileAtomically, for the super-user too.
std::string SaveProblemText(const std::string& path, int error, bool unreadable) {
  const bool readOnly = error == EACCES || error == EROFS || error == EPERM;
  std::string reason;
  if (unreadable) {
    reason = "ファイルを読み込めません";
  } else if (readOnly) {
    reason = "読み取り専用";
  } else if (error == ENOSPC || error == EDQUOT) {
    reason = "ディスクに空きがありません";
  } else {
    char buffer[256];
    reason = ::strerror_r(error, buffer, sizeof buffer);  // the GNU form, which returns the text
  }
  // A full disk may have room again for a later write; the other causes last for the run.
  const bool lasting = unreadable || readOnly;
  return FileName(path) + " に書き込めません (" + reason + "): " + path + "。この実行で変えた設定は" +
         (lasting ? "保存されません。" : "保存されないことがあります。");
}

}  // namespace

CIniFile::CIniFile() : m_strPath(marvik::DataDirectory() + "data.ini") {}

CIniFile::CIniFile(std::string strPath) : m_strPath(std::move(strPath)) {}

CIniFile::~CIniFile() = default;

std::string CIniFile::GetIniPath() const {
  std::lock_guard lock(m_mutex);
  return m_strPath;
}

void CIniFile::SetIniPath(const std::string& strPath) {
  std::lock_guard lock(m_mutex);
  m_strPath = strPath;
  m_document.reset();
  m_stamp.reset();
}

std::string CIniFile::ReadString(const std::string& strSection, const std::string& strKey) const {
  std::lock_guard lock(m_mutex);
  const CIniDocument* document = CurrentDocument();
  if (document == nullptr) return {};
  std::string value = document->Value(strSection, strKey);
  if (value.size() > kMaxValueBytes) value.resize(kMaxValueBytes);
  return value;
}

int CIniFile::WriteString(const std::string& strSection, const std::string& strKey,
                          const std::string& strValue) {
  std::lock_guard lock(m_mutex);
  CIniDocument* document = CurrentDocument();
  if (document == nullptr) {
    HandleSaveFailure(errno, true);
    return -1;
  }
  if (!document->SetValue(strSection, strKey, strValue)) return -1;
  if (m_nBatchDepth > 0) {
    m_bUnsaved = true;
    return 0;
  }
  return Save();
}

CIniDocument* CIniFile::CurrentDocument() const {
  if (m_document && (m_bUnsaved || CFileStamp::Of(m_strPath) == m_stamp)) return &*m_document;
  std::string bytes;
  std::optional<CFileStamp> stamp;
  if (!ReadIniFile(m_strPath, bytes, stamp)) {
    m_document.reset();
    return nullptr;
  }
  m_document.emplace(bytes);
  m_stamp = stamp;
  return &*m_document;
}

int CIniFile::Save() {
  m_bUnsaved = false;
  if (m_document && marvik::WriteFileAtomically(m_strPath, m_document->ToBytes())) {
    m_stamp = CFileStamp::Of(m_strPath);
    return 0;
  }
  if (m_document) HandleSaveFailure(errno, false);
  // The lines held are not the file's now: read them again next time.
  m_document.reset();
  m_stamp.reset();
  return -1;
}

void CIniFile::OnSaveProblem(std::function<void(const std::string& problem)> report) {
  std::lock_guard lock(m_mutex);
  m_reportProblem = std::move(report);
  if (m_reportProblem && !m_saveProblem.empty() && !m_bProblemTold) {
    m_bProblemTold = true;
    m_reportProblem(m_saveProblem);
  }
}

// Most likely every later write fails for the same cause: only the first is told.
void CIniFile::HandleSaveFailure(int error, bool unreadable) {
  if (!m_saveProblem.empty()) return;
  m_saveProblem = SaveProblemText(m_strPath, error, unreadable);
  std::fprintf(stderr, "marvik: %s\n", m_saveProblem.c_str());
  if (m_reportProblem) {
    m_bProblemTold = true;
    m_reportProblem(m_saveProblem);
  }
}

CIniFile::CBatch::CBatch(CIniFile& ini) : m_ini(ini), m_lock(ini.m_mutex) { ++m_ini.m_nBatchDepth; }

CIniFile::CBatch::~CBatch() { Commit(); }

int CIniFile::CBatch::Commit() {
  if (m_nResult) return *m_nResult;
  const bool outermost = --m_ini.m_nBatchDepth == 0;
  m_nResult = outermost && m_ini.m_bUnsaved ? m_ini.Save() : 0;
  return *m_nResult;
}
