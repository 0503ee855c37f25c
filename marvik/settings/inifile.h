#pragma once

#include <cstddef>
#include <mutex>
#include <string>

// Reads and writes single values of one INI file (data.ini) by section and key, the way the
// rest of the program sees its settings. Section and key names match without regard to ASCII
// letter case; values are code page 932 bytes, passed through unchanged. The file layout rules
// are CIniDocument's. Every operation may be called from any thread.
class CIniFile {
 public:
  // The longest value a read returns: what fits a 260-byte buffer with its terminating NUL.
  static constexpr size_t kMaxValueBytes = 259;

  // Uses "data.ini" in the data folder (DataDirectory()). Reads no file.
  CIniFile();
  // Uses the INI file at `strPath`. Reads no file.
  explicit CIniFile(std::string strPath);
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;

  // The operations below are virtual in this order, the destructor last.

  // Full path of the INI file.
  virtual std::string GetIniPath() const;
  virtual void SetIniPath(const std::string& strPath);
  // The value of `strKey` in `strSection`, trimmed of spaces, tabs and CRs and cut to 259 bytes.
  // Empty when the file, the section or the key is missing (or the file cannot be read).
  virtual std::string ReadString(const std::string& strSection, const std::string& strKey) const;
  // Sets `strKey` in `strSection` to `strValue`, written verbatim; the file, the section and the
  // key are created as needed, and the file is replaced atomically. 0 on success; -1 when the
  // file cannot be read or replaced (a read-only file or folder) or when the three cannot be
  // stored as one line (see CIniDocument::SetValue), and the file stays as it was.
  virtual int WriteString(const std::string& strSection, const std::string& strKey,
                          const std::string& strValue);
  virtual ~CIniFile();

 protected:
  // The one lock of the whole store: it guards m_strPath, each read-modify-write of the file and
  // every cache of a derived class. Recursive, so that a derived getter can hold it while it
  // calls ReadString and fills its cache in one step.
  mutable std::recursive_mutex m_mutex;

 private:
  std::string m_strPath;
};
