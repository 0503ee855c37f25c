#pragma once

#include "marvik/settings/filestamp.h"
#include "marvik/settings/inidocument.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// Reads and writes single values of one INI file (data.ini) by section and key, the way the
// rest of the program sees its settings. Section and key names match without regard to ASCII
// letter case; values are code page 932 bytes, passed through unchanged. The file layout rules
// are CIniDocument's. Every operation may be called from any thread.
//
// The file is read once and its lines are kept in memory: reads are served from there, and a
// write changes them and replaces the file with them. Before each read or write one stat of the
// file tells whether another program changed it since (its inode, size or times differ); only
// then is it read again, so that such a change is still seen and its lines survive the next
// write. A write that fails drops the lines held, so that they are read again from the file.
//
// The first replacement of the file that fails in a run (a read-only file or folder, a full
// disk) is told once, with the path and the cause: on stderr and to the listener OnSaveProblem
// sets. Later failures are not told again, nor is one that follows a successful write.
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
  // Inside a CBatch the value only goes into the lines held (0 when it could be stored there);
  // the file is replaced when the batch ends.
  virtual int WriteString(const std::string& strSection, const std::string& strKey,
                          const std::string& strValue);
  virtual ~CIniFile();

  // Calls `report` with the problem of the first failed write of this run, for the user (UTF-8):
  // the file's name and path, why (read-only, a full disk or the system's reason) and that the
  // run's changes are not saved. It is told once: a failure from before `report` was set is
  // given to it at once, later ones not at all. `report` runs on the thread whose write failed,
  // which may be a worker, with the store's lock held: it must return at once without using the
  // store (queue the text for a window, for example). An empty one stops the reports.
  void OnSaveProblem(std::function<void(const std::string& problem)> report);

  // Groups writes into one replacement of the file: while a batch lives, writes (and so setters)
  // change only the lines held in memory, and Commit(), or the end of the batch, replaces the
  // file once with all of them, so that a crash leaves either none or all of the changes. The
  // batch holds the store's lock for its life: other threads wait rather than see half of it.
  // Batches nest; only the outermost one writes.
  class CBatch final {
   public:
    explicit CBatch(CIniFile& ini);
    // Commits, when Commit() has not run.
    ~CBatch();
    CBatch(const CBatch&) = delete;
    CBatch& operator=(const CBatch&) = delete;

    // Replaces the file when a write of the batch changed the lines held: 0 on success (or when
    // there was nothing to write, or for an inner batch), -1 when the file could not be replaced.
    // Later calls return the first result.
    int Commit();

   private:
    CIniFile& m_ini;
    std::unique_lock<std::recursive_mutex> m_lock;
    std::optional<int> m_nResult;
  };

 protected:
  // The one lock of the whole store: it guards m_strPath, each read-modify-write of the file and
  // every cache of a derived class. Recursive, so that a derived getter can hold it while it
  // calls ReadString and fills its cache in one step.
  mutable std::recursive_mutex m_mutex;

 private:
  // The lines of the file as they are now: those held, unless the file changed since they were
  // read or written (or a batch holds unwritten ones, which are kept). Null when the file exists
  // but cannot be read. The caller holds the lock.
  CIniDocument* CurrentDocument() const;
  // Replaces the file with the lines held; 0, or -1 (and the lines are dropped). Under the lock.
  int Save();
  // Keeps and tells the first failed write of the run; `error` is its errno, `unreadable` says
  // that the file could not even be read. Under the lock.
  void HandleSaveFailure(int error, bool unreadable);

  std::string m_strPath;
  // The file's lines as last read or written, and the stamp of that version of the file
  // (nullopt for a file that did not exist); m_document is empty until the first read.
  mutable std::optional<CIniDocument> m_document;
  mutable std::optional<CFileStamp> m_stamp;
  int m_nBatchDepth = 0;
  bool m_bUnsaved = false;  // a batch changed the lines held and has not written them yet
  std::function<void(const std::string&)> m_reportProblem;
  std::string m_saveProblem;  // "" until a write fails
  bool m_bProblemTold = false;  // m_saveProblem has gone to a listener
};
