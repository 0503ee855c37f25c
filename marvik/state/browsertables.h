#pragma once

#include "marvik/state/savedsession.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CStateWriter;
struct sqlite3;

// The browser's tables of the state database: zoom per host, the sites allowed pop-ups, the
// address bar's history and the saved session. They are read once, at the open, and then kept in
// memory, so reads never touch the disk; every change updates memory at once and is queued for
// the writer thread. Safe to call from any thread.
class CBrowserTables final {
 public:
  static constexpr size_t kMaxAddresses = 100;

  CBrowserTables() = default;
  CBrowserTables(const CBrowserTables&) = delete;
  CBrowserTables& operator=(const CBrowserTables&) = delete;

  // Replaces what is in memory with the tables of `db`; false: the file is damaged. Runs while
  // the file is opened, before anyone else uses the object.
  bool Load(sqlite3* db);
  // Empties the tables in memory (a file found damaged).
  void Forget();
  // Changes made from now on are queued for `writer`, which must outlive them. Set once, before
  // the first change.
  void WriteThrough(CStateWriter& writer) { m_pWriter = &writer; }

  // The zoom factor kept for `host`; 1.0 when none is.
  double Zoom(const std::string& host) const;
  // Keeps `factor` for `host`; 1.0 forgets the host.
  void SetZoom(const std::string& host, double factor);

  // Whether pages of `host` may open windows without a click; false for hosts never allowed.
  bool PopupsAllowed(const std::string& host) const;
  // Allows or forbids it for `host`; forbidding forgets the host. An empty host is ignored.
  void SetPopupsAllowed(const std::string& host, bool allowed);

  // The addresses typed or visited, each once, most recent first, at most kMaxAddresses.
  std::vector<std::string> Addresses() const;
  // Puts `url` first (moving it when it is listed already); an empty text is ignored.
  void AddAddress(const std::string& url);

  CSavedSession Session() const;
  // Replaces the saved session as a whole, in one transaction. Of several saves queued at once
  // only the latest is written.
  void SaveSession(CSavedSession session);

 private:
  void Clear();  // under m_mutex
  bool LoadPopupSites(sqlite3* db);  // false: the file is damaged
  bool WritePendingSession(sqlite3* db);

  CStateWriter* m_pWriter = nullptr;
  mutable std::mutex m_mutex;  // guards the copies below
  std::map<std::string, double> m_zoom;
  std::set<std::string> m_popupSites;  // hosts allowed to open windows without a click
  std::vector<std::string> m_addresses;
  long long m_lastUse = 0;  // the address history's order key
  CSavedSession m_session;
  bool m_sessionPending = false;  // a session save is queued and not yet taken
};
