#include "marvik/settings/inifile.h"

#include "marvik/platform/atomicfile.h"
#include "marvik/platform/datadirectory.h"
#include "marvik/platform/textfile.h"
#include "marvik/settings/inidocument.h"

#include <filesystem>
#include <utility>

namespace {

// Reads the file at `path` into `bytes`; a missing file reads as empty. False only when the file
// exists but cannot be read.
bool ReadIniBytes(const std::string& path, std::string& bytes) {
  if (marvik::ReadWholeFile(path, bytes)) return true;
  bytes.clear();
  std::error_code error;
  return !std::filesystem::exists(path, error) && !error;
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
}

std::string CIniFile::ReadString(const std::string& strSection, const std::string& strKey) const {
  std::lock_guard lock(m_mutex);
  std::string bytes;
  if (!ReadIniBytes(m_strPath, bytes)) return {};
  std::string value = CIniDocument(bytes).Value(strSection, strKey);
  if (value.size() > kMaxValueBytes) value.resize(kMaxValueBytes);
  return value;
}

int CIniFile::WriteString(const std::string& strSection, const std::string& strKey,
                          const std::string& strValue) {
  std::lock_guard lock(m_mutex);
  // Read afresh each time so that lines written by another program since the last write survive.
  std::string bytes;
  if (!ReadIniBytes(m_strPath, bytes)) return -1;
  CIniDocument document(bytes);
  if (!document.SetValue(strSection, strKey, strValue)) return -1;
  return marvik::WriteFileAtomically(m_strPath, document.ToBytes()) ? 0 : -1;
}
