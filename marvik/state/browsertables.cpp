/*
 * Keeps popup sites, zoom factors, address history and the saved session in memory, with one mutex
 * guarding them all. Load fills the copies from the database; after that the getters answer from
 * memory alone. A setter changes its copy and posts a job that repeats the change in SQL, so the
 * writer must be set before the first setter that posts. Session saves differ: their job reads the
 * session when it runs, not when it is posted.
 */
#include "marvik/state/browsertables.h"

#include "marvik/state/sqlitestatement.h"
#include "marvik/state/statewriter.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

// It may run twice, when the first file turns out to be damaged and a fresh one is made.
bool CBrowserTables::Load(sqlite3* db) {
  const std::lock_guard lock(m_mutex);
  Clear();
  if (!LoadPopupSites(db)) return false;
  CSqliteStatement zoom(db, "SELECT host, factor FROM zoom");
  while (zoom.Step()) m_zoom[zoom.Text(0)] = zoom.Double(1);
  // Newest first, so appending the rows gives the order that AddAddress maintains.
  CSqliteStatement addresses(db, "SELECT url, used FROM address_history ORDER BY used DESC LIMIT ?");
  addresses.Bind(0, static_cast<long long>(kMaxAddresses));
  while (addresses.Step()) {
    m_addresses.push_back(addresses.Text(0));
    // Ends as the highest key in use, so that new addresses sort after the loaded ones.
    m_lastUse = std::max(m_lastUse, addresses.Int(1));
  }
  CSqliteStatement tabs(db, "SELECT url, title, history, active FROM session_tab ORDER BY position");
  while (tabs.Step()) {
    // Taken before the push, the size is the index this row is about to get: 2 for the third tab.
    if (tabs.Int(3) != 0) m_session.active = static_cast<int>(m_session.tabs.size());
    m_session.tabs.push_back({tabs.Text(0), tabs.Text(1), tabs.Blob(2)});
  }
  // Still negative means no row was marked active, so the first tab is chosen.
  if (m_session.active < 0 && !m_session.tabs.empty()) m_session.active = 0;
  // Rows read before the damage showed stay in memory until Forget or another Load clears them.
  return !IsSqliteDamage(zoom.Code()) && !IsSqliteDamage(addresses.Code()) && !IsSqliteDamage(tabs.Code());
}

// Load calls this with m_mutex held; the mutex is not recursive, so it must not be locked here.
bool CBrowserTables::LoadPopupSites(sqlite3* db) {
  CSqliteStatement sites(db, "SELECT host FROM popup_site");
  while (sites.Step()) m_popupSites.insert(sites.Text(0));
  return !IsSqliteDamage(sites.Code());
}

void CBrowserTables::Forget() {
  const std::lock_guard lock(m_mutex);
  Clear();
}

void CBrowserTables::Clear() {
  m_zoom.clear();
  m_popupSites.clear();
  m_addresses.clear();
  m_lastUse = 0;
  m_session = CSavedSession();
}

double CBrowserTables::Zoom(const std::string& host) const {
  const std::lock_guard lock(m_mutex);
  const auto it = m_zoom.find(host);
  return it == m_zoom.end() ? 1.0 : it->second;
}

// Posting under the lock keeps the writer's order the same as the order of the changes here.
void CBrowserTables::SetZoom(const std::string& host, double factor) {
  const std::lock_guard lock(m_mutex);
  // Only exactly 1.0 removes the entry, which Zoom then reports as its default.
  const bool reset = factor == 1.0;
  if (reset) {
    m_zoom.erase(host);
  } else {
    m_zoom[host] = factor;
  }
  m_pWriter->Post([host, factor, reset](sqlite3* db) {
    CSqliteStatement write(db, reset ? "DELETE FROM zoom WHERE host = ?"
                                     : "INSERT INTO zoom (host, factor) VALUES (?, ?)"
                                       " ON CONFLICT (host) DO UPDATE SET factor = excluded.factor");
    write.Bind(0, host);
    if (!reset) write.Bind(1, factor);
    return write.Run();
  });
}

bool CBrowserTables::PopupsAllowed(const std::string& host) const {
  const std::lock_guard lock(m_mutex);
  return m_popupSites.count(host) > 0;
}

void CBrowserTables::SetPopupsAllowed(const std::string& host, bool allowed) {
  if (host.empty()) return;
  const std::lock_guard lock(m_mutex);
  // Both calls tell whether the set really changed; allowing a host twice queues one write.
  const bool changed = allowed ? m_popupSites.insert(host).second : m_popupSites.erase(host) > 0;
  if (!changed) return;
  m_pWriter->Post([host, allowed](sqlite3* db) {
    CSqliteStatement write(db, allowed ? "INSERT OR IGNORE INTO popup_site (host) VALUES (?)"
                                       : "DELETE FROM popup_site WHERE host = ?");
    write.Bind(0, host);
    return write.Run();
  });
}

std::vector<std::string> CBrowserTables::Addresses() const {
  const std::lock_guard lock(m_mutex);
  return m_addresses;
}

void CBrowserTables::AddAddress(const std::string& url) {
  if (url.empty()) return;
  const std::lock_guard lock(m_mutex);
  // Removing the old entry first keeps each address once: adding c to a, b, c gives c, a, b.
  m_addresses.erase(std::remove(m_addresses.begin(), m_addresses.end(), url), m_addresses.end());
  m_addresses.insert(m_addresses.begin(), url);
  if (m_addresses.size() > kMaxAddresses) m_addresses.resize(kMaxAddresses);
  // A counter rather than a clock: after a loaded maximum of 40 the next key is 41.
  const long long use = ++m_lastUse;
  m_pWriter->Post([url, use](sqlite3* db) {
    CSqliteStatement write(db, "INSERT INTO address_history (url, used) VALUES (?, ?)"
                               " ON CONFLICT (url) DO UPDATE SET used = excluded.used");
    write.Bind(0, url);
    write.Bind(1, use);
    // Offset 100 picks the 101st newest key, and that row and older ones go. With 100 rows or
    // fewer the subquery is NULL, so nothing is deleted.
    CSqliteStatement trim(db, "DELETE FROM address_history WHERE used <="
                              " (SELECT used FROM address_history ORDER BY used DESC LIMIT 1 OFFSET ?)");
    trim.Bind(0, static_cast<long long>(kMaxAddresses));
    return write.Run() && trim.Run();
  });
}

CSavedSession CBrowserTables::Session() const {
  const std::lock_guard lock(m_mutex);
  return m_session;
}

void CBrowserTables::SaveSession(CSavedSession session) {
  const std::lock_guard lock(m_mutex);
  m_session = std::move(session);
  if (m_sessionPending) return;  // the queued save takes this session when it runs
  m_sessionPending = true;
  // The job holds a bare pointer to this object, which must therefore outlive the queue.
  m_pWriter->Post([this](sqlite3* db) { return WritePendingSession(db); });
}

bool CBrowserTables::WritePendingSession(sqlite3* db) {
  CSavedSession session;
  {
    // Copy and flag change under one lock, so a later save queues a new job instead of being lost.
    // The SQL runs after the lock is released, so callers do not wait for it.
    const std::lock_guard lock(m_mutex);
    session = m_session;
    m_sessionPending = false;
  }
  CSqliteStatement clear(db, "DELETE FROM session_tab");
  bool ok = clear.Run();
  CSqliteStatement insert(db, "INSERT INTO session_tab (position, url, title, history, active) VALUES (?, ?, ?, ?, ?)");
  for (size_t i = 0; i < session.tabs.size(); ++i) {
    const CSavedTab& tab = session.tabs[i];
    insert.Bind(0, static_cast<long long>(i));
    insert.Bind(1, tab.url);
    insert.Bind(2, tab.title);
    insert.BindBlob(3, tab.history);
    insert.Bind(4, static_cast<long long>(static_cast<int>(i) == session.active ? 1 : 0));
    // Run stands first so that one failed row does not skip the rest, while the result stays
    // false.
    ok = insert.Run() && ok;
  }
  return ok;
}
