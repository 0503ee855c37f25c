#include "marvik/settings/inifile.h"

#include "marvik/platform/atomicfile.h"
#include "marvik/platform/datadirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
  ::close(fd);
  return ok;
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
  if (document == nullptr || !document->SetValue(strSection, strKey, strValue)) return -1;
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
  // The lines held are not the file's now: read them again next time.
  m_document.reset();
  m_stamp.reset();
  return -1;
}

CIniFile::CBatch::CBatch(CIniFile& ini) : m_ini(ini), m_lock(ini.m_mutex) { ++m_ini.m_nBatchDepth; }

CIniFile::CBatch::~CBatch() { Commit(); }

int CIniFile::CBatch::Commit() {
  if (m_nResult) return *m_nResult;
  const bool outermost = --m_ini.m_nBatchDepth == 0;
  m_nResult = outermost && m_ini.m_bUnsaved ? m_ini.Save() : 0;
  return *m_nResult;
}
