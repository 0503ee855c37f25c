#include "marvik/state/statedatabase.h"

#include "marvik/platform/atomicfile.h"
#include "marvik/state/schemashape.h"
#include "marvik/state/sqlitestatement.h"
#include "marvik/state/stateschema.h"
#include "marvik/state/statewriter.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

namespace {

enum class OpenResult { Ok, Damaged, Newer, Unavailable };

// Closes `db`, which failed with `error`; `code` keeps the error for the message.
OpenResult Failure(sqlite3* db, int error, int& code) {
  code = error != SQLITE_OK ? error : SQLITE_ERROR;
  sqlite3_close(db);
  return IsSqliteDamage(code) ? OpenResult::Damaged : OpenResult::Unavailable;
}

OpenResult Failure(sqlite3* db, int& code) { return Failure(db, sqlite3_extended_errcode(db), code); }

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A file or folder whose permission bits allow no writing is read-only for the super-user too,
// as it is for everyone else; so is data.ini.
bool MarkedReadOnly(const std::string& path) {
  return marvik::IsMarkedReadOnly(path) || marvik::IsMarkedReadOnly(FolderOf(path));
}

int UserVersion(sqlite3* db) {
  CSqliteStatement query(db, "PRAGMA user_version");
  return query.Step() ? static_cast<int>(query.Int(0)) : -1;
}

bool PassesQuickCheck(sqlite3* db) {
  CSqliteStatement query(db, "PRAGMA quick_check");
  return query.Step() && query.Text(0) == "ok";
}

// Runs `read` with the file mapped into memory and gives its result. Reading a large file in
// place through the system's page cache is faster than copying each page out with read(). Kept to
// the start's reads and the check: the rest of the run reads and writes as SQLite does by default.
template <typename Read>
auto Mapped(sqlite3* db, Read read) {
  sqlite3_exec(db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
  const auto result = read();
  sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
  return result;
}

// Beside the database while a check of it has found damage that the start did not meet: the next
// start checks the file before it uses it.
std::string CheckMarkName(const std::string& path) { return path + "-check"; }

using Loader = std::function<bool(sqlite3* db)>;

// Opens `path` in WAL mode, brings its tables up to date and hands the connection to `load`
// (false: the file is damaged); `*out` is set only on success, `code` (SQLite's) when the file
// could not be opened.
//
// A check of the whole file takes longer than the start's reads of it (over 100 ms for a million
// marks), so it runs before the load only when an earlier check left its mark; otherwise the reads
// meet damage in what they read (every mark and setting kept in memory), and the writer checks the
// rest once the program runs (CheckAfterStart). A file of an earlier version is migrated without
// a check too: each step is small and runs in one transaction, which damage it meets rolls back,
// and the heavy part of a migration (the marks' hashes made from their addresses) reads every
// address on the writer thread.
//
// A file whose tables are not those of its version (none at all under the current version, say)
// counts as damaged: every write to it would fail. Its shape is checked before anything is
// written, an earlier version's before its migration, at the cost of two queries.
OpenResult TryOpenAs(const std::string& path, bool readOnly, const Loader& load, sqlite3** out, int& code) {
  sqlite3* db = nullptr;
  const int openMode = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int flags = openMode | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) return Failure(db, code);
  // Another copy of the program on the same folder may hold the write lock for a moment.
  sqlite3_busy_timeout(db, 5000);
  const int version = UserVersion(db);
  if (version < 0) return Failure(db, code);
  if (version > state_schema::CurrentVersion()) {
    sqlite3_close(db);
    return OpenResult::Newer;
  }
  const bool marked = access(CheckMarkName(path).c_str(), F_OK) == 0;
  if (marked && !PassesQuickCheck(db)) {
    sqlite3_close(db);
    return OpenResult::Damaged;
  }
  if (marked) std::remove(CheckMarkName(path).c_str());
  const CSchemaShape shape(db);
  if (shape.Code() != SQLITE_OK) return Failure(db, shape.Code(), code);
  if (!shape.Fits(version)) {
    sqlite3_close(db);
    return OpenResult::Damaged;
  }
  // WAL: readers of another copy never block the writer; NORMAL: a killed process loses no
  // committed transaction (only a power cut may lose the last few). A read-only file keeps its
  // mode (ours are in WAL already).
  const char* modes =
      readOnly ? "PRAGMA synchronous = NORMAL" : "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL";
  if (sqlite3_exec(db, modes, nullptr, nullptr, nullptr) != SQLITE_OK || !state_schema::Migrate(db, version)) {
    return Failure(db, code);
  }
  const bool loaded = Mapped(db, [&] { return load(db); });
  if (!loaded) {
    sqlite3_close(db);
    return OpenResult::Damaged;
  }
  *out = db;
  return OpenResult::Ok;
}

// A file marked read-only is opened for reading alone; whatever keeps it from opening then is
// that it is read-only.
OpenResult TryOpen(const std::string& path, const Loader& load, sqlite3** out, int& code) {
  const bool readOnly = MarkedReadOnly(path);
  const OpenResult result = TryOpenAs(path, readOnly, load, out, code);
  if (readOnly && result == OpenResult::Unavailable) code = SQLITE_READONLY;
  return result;
}

// The check of the whole file reads all of it (over 100 ms of a core for a million marks): it
// waits until the start (the page's analysis, the tree, the engine) is over.
constexpr std::chrono::milliseconds kCheckDelay{5000};

// The writer's idle job: the whole file checked while the program runs. Damage found here is in
// what the start did not read (free pages, an index, rows it skips); the state in memory is whole,
// so the run goes on, and the next start checks the file first and moves it aside.
bool CheckAfterStart(sqlite3* db, const std::string& path, const std::atomic<bool>& closing) {
  if (closing) return true;  // a start cut short is not worth a wait at exit
  const bool passed = Mapped(db, [db] { return PassesQuickCheck(db); });
  if (!passed) {
    std::fprintf(stderr, "marvik: %s is damaged; the next start moves it aside\n", path.c_str());
    if (std::FILE* mark = std::fopen(CheckMarkName(path).c_str(), "w")) std::fclose(mark);
  }
  return true;
}

// A name beside `path` that no file has yet: path + "." + why + "-" + local date and time.
std::string AsideName(const std::string& path, const char* why) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + "." + why + "-" + stamp;
  std::string name = base;
  for (int n = 2; access(name.c_str(), F_OK) == 0; ++n) name = base + "-" + std::to_string(n);
  return name;
}

// Moves the database and its write-ahead log aside together, so that the pair can still be
// opened; the shared-memory index is rebuilt from them and is simply dropped.
// False, with `code` set, when the file stays.
bool MoveAside(const std::string& path, const std::string& aside, int& code) {
  if (marvik::IsMarkedReadOnly(FolderOf(path))) {
    code = SQLITE_READONLY;
    return false;
  }
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    code = errno == EROFS ? SQLITE_READONLY : SQLITE_PERM;
    return false;
  }
  std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
  std::remove((path + "-shm").c_str());
  std::remove(CheckMarkName(path).c_str());
  return true;
}

std::string FileName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why SQLite could not open or write the file, for the user.
std::string Reason(int code) {
  switch (code & 0xFF) {
    case SQLITE_READONLY:
      return "読み取り専用";
    case SQLITE_FULL:
      return "ディスクに空きがありません";
    case SQLITE_IOERR:
      return "ディスクの読み書きに失敗しました";
    case SQLITE_CANTOPEN:
      return "ファイルを開けないか作れません";
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "権限がありません";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "ほかのプログラムが使っています";
    default:
      return sqlite3_errstr(code);
  }
}

// For a file that was open and then failed to take a change (a folder made read-only, a full
// disk): said once per run, however many writes fail after it.
std::string WriteMessage(const std::string& path, int code) {
  const int kind = code & 0xFF;
  const bool lasting = kind == SQLITE_READONLY || kind == SQLITE_CANTOPEN || kind == SQLITE_PERM;
  return FileName(path) + " に書き込めません (" + Reason(code) + "): " + path +
         "。この実行での既読の印・タブ・ズームなどの変更は" + (lasting ? "保存されません。" : "保存されないことがあります。");
}

// `code` is SQLite's reason for an unavailable file.
std::string Message(OpenResult result, const std::string& path, const std::string& aside, int code) {
  const std::string name = FileName(path);
  const std::string lost = "ズームの倍率、ポップアップを許可したサイト、アドレスの履歴、既読の印と前回のタブは引き継がれません。";
  switch (result) {
    case OpenResult::Damaged:
      return name + " が壊れていたため、" + FileName(aside) + " に移して新しく作りました。" + lost;
    case OpenResult::Newer:
      return name + " はこのプログラムより新しい版のものなので、" + FileName(aside) + " に移して新しく作りました。" + lost;
    default:
      return name + " を開けません (" + Reason(code) + "): " + path +
             "。ズームの倍率、ポップアップの許可、アドレスの履歴と開いているタブはこの回の間だけ保たれます。";
  }
}

// Moves the file that `why` found unusable to `aside` and makes a fresh one in its place.
sqlite3* Replace(const std::string& path, OpenResult why, const std::string& aside, const Loader& load,
                 std::string& problem) {
  sqlite3* db = nullptr;
  int code = SQLITE_ERROR;
  if (!MoveAside(path, aside, code) || TryOpen(path, load, &db, code) != OpenResult::Ok) {
    problem = Message(OpenResult::Unavailable, path, "", code);
    return nullptr;
  }
  problem = Message(why, path, aside, SQLITE_OK);
  return db;
}

// The open connection, or null when the state must live in memory; `problem` says why not or
// what was moved aside.
sqlite3* OpenOrReplace(const std::string& path, const Loader& load, std::string& problem) {
  sqlite3* db = nullptr;
  int code = SQLITE_ERROR;
  const OpenResult first = TryOpen(path, load, &db, code);
  if (first == OpenResult::Ok) return db;
  if (first == OpenResult::Unavailable) {
    problem = Message(first, path, "", code);
    return nullptr;
  }
  const std::string aside = AsideName(path, first == OpenResult::Newer ? "newer" : "damaged");
  return Replace(path, first, aside, load, problem);
}

}  // namespace

CStateDatabase::CStateDatabase(const std::string& path) {
  std::string problem;
  sqlite3* db = OpenOrReplace(path, [this](sqlite3* opened) { return LoadSettings(opened); }, problem);
  if (!problem.empty()) std::fprintf(stderr, "marvik: %s\n", problem.c_str());
  if (db == nullptr) Forget();  // what a file found damaged during its load held
  if (!problem.empty()) m_unreported.push_back(problem);
  m_problem = std::move(problem);
  m_writer = std::make_unique<CStateWriter>(
      db, [this, path](sqlite3* opened) { return LoadMarks(opened, path); },
      [this, path](int code) { HandleWriteFailure(path, code); });
  m_writer->PostIdle([path, this](sqlite3* opened) { return CheckAfterStart(opened, path, m_closing); },
                     kCheckDelay);
}

// The marks' read gives up first; what was queued is still written.
CStateDatabase::~CStateDatabase() {
  m_closing = true;
  m_writer.reset();
}

void CStateDatabase::Forget() {
  m_zoom.clear();
  m_popupSites.clear();
  m_addresses.clear();
  m_lastUse = 0;
  m_session = CSavedSession();
  m_read = std::make_shared<CReadTable>();
  m_nRead = 0;
  for (const auto& [hash, read] : m_changes) m_nRead += read ? 1 : 0;
}

std::string CStateDatabase::Problem() const {
  const std::lock_guard lock(m_mutex);
  return m_problem;
}

void CStateDatabase::OnProblem(std::function<void(const std::string& problem)> report) {
  std::vector<std::string> problems;
  {
    const std::lock_guard lock(m_mutex);
    m_reportProblem = report;
    if (report) problems.swap(m_unreported);
  }
  for (const std::string& problem : problems) report(problem);
}

void CStateDatabase::Report(const std::string& problem) {
  std::function<void(const std::string&)> report;
  {
    const std::lock_guard lock(m_mutex);
    if (m_reportProblem) {
      report = m_reportProblem;
    } else {
      m_unreported.push_back(problem);
    }
  }
  if (report) report(problem);
}

// On the writer thread. The first failure is told; later ones, most likely of the same cause,
// only go to stderr (the writer's own line).
void CStateDatabase::HandleWriteFailure(const std::string& path, int code) {
  std::string problem;
  {
    const std::lock_guard lock(m_mutex);
    if (!m_writeProblem.empty()) return;
    m_writeProblem = WriteMessage(path, code);
    problem = m_writeProblem;
  }
  std::fprintf(stderr, "marvik: %s\n", problem.c_str());
  Report(problem);
}

void CStateDatabase::WaitForMarks() const {
  std::unique_lock lock(m_mutex);
  m_marksIn.wait(lock, [this] { return m_marksLoaded; });
}

// Runs on the opening thread before the writer exists. It may run twice, when the first file
// turns out to be damaged and a fresh one is made.
bool CStateDatabase::LoadSettings(sqlite3* db) {
  Forget();
  if (!LoadPopupSites(db)) return false;
  CSqliteStatement zoom(db, "SELECT host, factor FROM zoom");
  while (zoom.Step()) m_zoom[zoom.Text(0)] = zoom.Double(1);
  CSqliteStatement addresses(db, "SELECT url, used FROM address_history ORDER BY used DESC LIMIT ?");
  addresses.Bind(0, static_cast<long long>(kMaxAddresses));
  while (addresses.Step()) {
    m_addresses.push_back(addresses.Text(0));
    m_lastUse = std::max(m_lastUse, addresses.Int(1));
  }
  CSqliteStatement tabs(db, "SELECT url, title, history, active FROM session_tab ORDER BY position");
  while (tabs.Step()) {
    if (tabs.Int(3) != 0) m_session.active = static_cast<int>(m_session.tabs.size());
    m_session.tabs.push_back({tabs.Text(0), tabs.Text(1), tabs.Blob(2)});
  }
  if (m_session.active < 0 && !m_session.tabs.empty()) m_session.active = 0;
  return !IsSqliteDamage(zoom.Code()) && !IsSqliteDamage(addresses.Code()) && !IsSqliteDamage(tabs.Code());
}

bool CStateDatabase::LoadPopupSites(sqlite3* db) {
  CSqliteStatement sites(db, "SELECT host FROM popup_site");
  while (sites.Step()) m_popupSites.insert(sites.Text(0));
  return !IsSqliteDamage(sites.Code());
}

// On the writer thread, before its first job: the jobs queued meanwhile (marks made during the
// read among them) run once the marks are in, on the connection given back.
sqlite3* CStateDatabase::LoadMarks(sqlite3* db, const std::string& path) {
  std::vector<std::uint64_t> hashes;
  const MarkLoad result = db != nullptr ? ReadMarks(db, hashes) : MarkLoad::Loaded;
  if (result == MarkLoad::Damaged) {
    m_bucketsWhole = true;  // the fresh file's: it has neither rows nor blobs
    return ReplaceDamaged(db, path);
  }
  if (result == MarkLoad::Stopped) hashes.clear();  // the object is going: nobody looks any more
  InstallMarks(CReadTable(std::move(hashes)));
  return db;
}

// The file's hash blobs, or, when they are stale (a file from before they existed, say), the
// addresses read once to make them anew.
MarkLoad CStateDatabase::ReadMarks(sqlite3* db, std::vector<std::uint64_t>& hashes) {
  return Mapped(db, [&] {
    const MarkLoad read = ReadMarkBuckets(db, hashes, m_closing);
    if (read != MarkLoad::Stale) return read;
    const MarkLoad rebuilt = RebuildMarkBuckets(db, hashes, m_closing, m_bucketsWhole);
    if (!m_bucketsWhole && rebuilt == MarkLoad::Loaded) {
      std::fprintf(stderr, "marvik: state database: the read marks' index could not be written: %s\n",
                   sqlite3_errmsg(db));
    }
    return rebuilt;
  });
}

// The marks read go under the ones changed meanwhile, which stay beside them until folded.
void CStateDatabase::InstallMarks(CReadTable table) {
  {
    const std::lock_guard lock(m_mutex);
    m_nRead = table.Size();
    for (const auto& [hash, read] : m_changes) {
      const bool was = table.Contains(hash);
      if (read && !was) ++m_nRead;
      if (!read && was) --m_nRead;
    }
    m_read = std::make_shared<CReadTable>(std::move(table));
    m_marksLoaded = true;
  }
  m_marksIn.notify_all();
}

// Damage among the marks: the file goes aside as at the open, and the run goes on from an empty
// state, keeping the marks changed in it (written to the fresh file by the jobs queued).
sqlite3* CStateDatabase::ReplaceDamaged(sqlite3* db, const std::string& path) {
  sqlite3_close(db);
  std::string problem;
  sqlite3* fresh = Replace(path, OpenResult::Damaged, AsideName(path, "damaged"),
                           [](sqlite3*) { return true; }, problem);
  std::fprintf(stderr, "marvik: %s\n", problem.c_str());
  {
    const std::lock_guard lock(m_mutex);
    Forget();
    m_problem = problem;
  }
  // Reported before the marks count as in, so that whoever waits for them finds it reported.
  Report(problem);
  {
    const std::lock_guard lock(m_mutex);
    m_marksLoaded = true;
  }
  m_marksIn.notify_all();
  return fresh;
}

double CStateDatabase::Zoom(const std::string& host) const {
  const std::lock_guard lock(m_mutex);
  const auto it = m_zoom.find(host);
  return it == m_zoom.end() ? 1.0 : it->second;
}

// Posting under the lock keeps the writer's order the same as the order of the changes here.
void CStateDatabase::SetZoom(const std::string& host, double factor) {
  const std::lock_guard lock(m_mutex);
  const bool reset = factor == 1.0;
  if (reset) {
    m_zoom.erase(host);
  } else {
    m_zoom[host] = factor;
  }
  m_writer->Post([host, factor, reset](sqlite3* db) {
    CSqliteStatement write(db, reset ? "DELETE FROM zoom WHERE host = ?"
                                     : "INSERT INTO zoom (host, factor) VALUES (?, ?)"
                                       " ON CONFLICT (host) DO UPDATE SET factor = excluded.factor");
    write.Bind(0, host);
    if (!reset) write.Bind(1, factor);
    return write.Run();
  });
}

bool CStateDatabase::PopupsAllowed(const std::string& host) const {
  const std::lock_guard lock(m_mutex);
  return m_popupSites.count(host) > 0;
}

void CStateDatabase::SetPopupsAllowed(const std::string& host, bool allowed) {
  if (host.empty()) return;
  const std::lock_guard lock(m_mutex);
  const bool changed = allowed ? m_popupSites.insert(host).second : m_popupSites.erase(host) > 0;
  if (!changed) return;
  m_writer->Post([host, allowed](sqlite3* db) {
    CSqliteStatement write(db, allowed ? "INSERT OR IGNORE INTO popup_site (host) VALUES (?)"
                                       : "DELETE FROM popup_site WHERE host = ?");
    write.Bind(0, host);
    return write.Run();
  });
}

std::vector<std::string> CStateDatabase::Addresses() const {
  const std::lock_guard lock(m_mutex);
  return m_addresses;
}

void CStateDatabase::AddAddress(const std::string& url) {
  if (url.empty()) return;
  const std::lock_guard lock(m_mutex);
  m_addresses.erase(std::remove(m_addresses.begin(), m_addresses.end(), url), m_addresses.end());
  m_addresses.insert(m_addresses.begin(), url);
  if (m_addresses.size() > kMaxAddresses) m_addresses.resize(kMaxAddresses);
  const long long use = ++m_lastUse;
  m_writer->Post([url, use](sqlite3* db) {
    CSqliteStatement write(db, "INSERT INTO address_history (url, used) VALUES (?, ?)"
                               " ON CONFLICT (url) DO UPDATE SET used = excluded.used");
    write.Bind(0, url);
    write.Bind(1, use);
    CSqliteStatement trim(db, "DELETE FROM address_history WHERE used <="
                              " (SELECT used FROM address_history ORDER BY used DESC LIMIT 1 OFFSET ?)");
    trim.Bind(0, static_cast<long long>(kMaxAddresses));
    return write.Run() && trim.Run();
  });
}

CSavedSession CStateDatabase::Session() const {
  const std::lock_guard lock(m_mutex);
  return m_session;
}

void CStateDatabase::SaveSession(CSavedSession session) {
  const std::lock_guard lock(m_mutex);
  m_session = std::move(session);
  if (m_sessionPending) return;  // the queued save takes this session when it runs
  m_sessionPending = true;
  m_writer->Post([this](sqlite3* db) { return WritePendingSession(db); });
}

bool CStateDatabase::WritePendingSession(sqlite3* db) {
  CSavedSession session;
  {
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
    ok = insert.Run() && ok;
  }
  return ok;
}

bool CStateDatabase::IsReadLocked(std::uint64_t hash) const {
  const auto it = m_changes.find(hash);
  return it != m_changes.end() ? it->second : m_read->Contains(hash);
}

bool CStateDatabase::IsRead(const std::string& url) const {
  const std::uint64_t hash = CReadTable::Hash(url);
  const std::lock_guard lock(m_mutex);
  return IsReadLocked(hash);
}

size_t CStateDatabase::ReadCount() const {
  std::unique_lock lock(m_mutex);
  m_marksIn.wait(lock, [this] { return m_marksLoaded; });
  return m_nRead;
}

std::shared_ptr<const CStateDatabase::CReadSnapshot> CStateDatabase::ReadSnapshot() const {
  const std::lock_guard lock(m_mutex);
  if (!m_marksLoaded) return std::make_shared<const CReadSnapshot>(this);
  return std::make_shared<const CReadSnapshot>(this, m_read, m_changes);
}

void CStateDatabase::CReadSnapshot::TakeWhenRead() const {
  const std::lock_guard take(m_take);
  if (m_ready.load(std::memory_order_relaxed)) return;
  std::unique_lock lock(m_pDatabase->m_mutex);
  m_pDatabase->m_marksIn.wait(lock, [this] { return m_pDatabase->m_marksLoaded; });
  m_table = m_pDatabase->m_read;
  m_changes = m_pDatabase->m_changes;
  m_ready.store(true, std::memory_order_release);
}

void CStateDatabase::FoldChanges() {
  for (const auto& [hash, read] : m_changes) {
    if (read) {
      m_read->Insert(hash);
    } else {
      m_read->Erase(hash);
    }
  }
  m_changes.clear();
}

// The table's share is dropped under the database's lock, so that a change, which leaves the
// table alone while it is shared, sees an exact use count.
CStateDatabase::CReadSnapshot::~CReadSnapshot() {
  const std::lock_guard lock(m_pDatabase->m_mutex);
  m_table.reset();
}

void CStateDatabase::SetRead(const std::string& url, bool read) {
  if (url.empty()) return;
  const std::uint64_t hash = CReadTable::Hash(url);
  const std::lock_guard lock(m_mutex);
  if (!m_marksLoaded) {
    // Whether the file holds the mark is not known yet: the change is kept and written either way.
    const auto [it, added] = m_changes.try_emplace(hash, read);
    if (!added && it->second == read) return;
    it->second = read;
  } else if (IsReadLocked(hash) == read) {
    return;
  } else {
    m_changes[hash] = read;  // kept beside the table while a build reads it as it was
    if (m_read.use_count() == 1) FoldChanges();
  }
  if (m_marksLoaded) m_nRead = read ? m_nRead + 1 : m_nRead - 1;
  const bool posted = !m_pendingMarks.empty();
  m_pendingMarks.emplace_back(url, read);
  if (!posted) m_writer->Post([this](sqlite3* db) { return WritePendingMarks(db); });
}

// Takes every mark queued so far: a burst of marks costs one commit.
bool CStateDatabase::WritePendingMarks(sqlite3* db) {
  std::vector<std::pair<std::string, bool>> marks;
  {
    const std::lock_guard lock(m_mutex);
    marks.swap(m_pendingMarks);
  }
  CSqliteStatement insert(db, "INSERT OR IGNORE INTO read_mark (url) VALUES (?)");
  CSqliteStatement remove(db, "DELETE FROM read_mark WHERE url = ?");
  std::vector<std::pair<std::uint64_t, bool>> rowsChanged;  // for the hash blobs
  bool ok = true;
  for (const auto& [url, read] : marks) {
    CSqliteStatement& write = read ? insert : remove;
    write.Bind(0, url);
    ok = write.Run() && ok;
    if (sqlite3_changes(db) > 0) rowsChanged.emplace_back(CReadTable::Hash(url), read);
  }
  // Stale blobs are left alone, so that the next start still finds them stale and makes them anew.
  if (ok && m_bucketsWhole) ok = UpdateMarkBuckets(db, rowsChanged);
  return ok;
}

void CStateDatabase::Flush() { m_writer->Flush(); }
