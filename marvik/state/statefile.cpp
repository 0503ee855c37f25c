#include "marvik/state/statefile.h"

#include "marvik/platform/atomicfile.h"
#include "marvik/state/mappedread.h"
#include "marvik/state/schemashape.h"
#include "marvik/state/sqlitestatement.h"
#include "marvik/state/stateschema.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <ctime>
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

// Beside the database while a check of it has found damage that the start did not meet: the next
// start checks the file before it uses it.
std::string CheckMarkName(const std::string& path) { return path + "-check"; }

using Loader = CStateFile::Loader;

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
  const bool loaded = ReadMapped(db, [&] { return load(db); });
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

CStateFile::CStateFile(std::string path) : m_path(std::move(path)) {}

sqlite3* CStateFile::Open(const Loader& load) {
  std::string problem;
  sqlite3* db = OpenOrReplace(m_path, load, problem);
  if (problem.empty()) return db;
  std::fprintf(stderr, "marvik: %s\n", problem.c_str());
  const std::lock_guard lock(m_mutex);
  m_unreported.push_back(problem);
  m_problem = std::move(problem);
  return db;
}

sqlite3* CStateFile::ReplaceDamaged(sqlite3* db, std::string& problem) {
  sqlite3_close(db);
  sqlite3* fresh = Replace(m_path, OpenResult::Damaged, AsideName(m_path, "damaged"), [](sqlite3*) { return true; },
                           problem);
  std::fprintf(stderr, "marvik: %s\n", problem.c_str());
  const std::lock_guard lock(m_mutex);
  m_problem = problem;
  return fresh;
}

bool CStateFile::CheckAfterStart(sqlite3* db, const std::atomic<bool>& closing) const {
  if (closing) return true;  // a start cut short is not worth a wait at exit
  const bool passed = ReadMapped(db, [db] { return PassesQuickCheck(db); });
  if (!passed) {
    std::fprintf(stderr, "marvik: %s is damaged; the next start moves it aside\n", m_path.c_str());
    if (std::FILE* mark = std::fopen(CheckMarkName(m_path).c_str(), "w")) std::fclose(mark);
  }
  return true;
}

std::string CStateFile::Problem() const {
  const std::lock_guard lock(m_mutex);
  return m_problem;
}

void CStateFile::OnProblem(std::function<void(const std::string& problem)> report) {
  std::vector<std::string> problems;
  {
    const std::lock_guard lock(m_mutex);
    m_reportProblem = report;
    if (report) problems.swap(m_unreported);
  }
  for (const std::string& problem : problems) report(problem);
}

void CStateFile::Report(const std::string& problem) {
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

// The first failure is told; later ones, most likely of the same cause, only go to stderr (the
// writer's own line).
void CStateFile::ReportWriteFailure(int code) {
  std::string problem;
  {
    const std::lock_guard lock(m_mutex);
    if (!m_writeProblem.empty()) return;
    m_writeProblem = WriteMessage(m_path, code);
    problem = m_writeProblem;
  }
  std::fprintf(stderr, "marvik: %s\n", problem.c_str());
  Report(problem);
}
