#include "marvik/state/statedatabase.h"

#include "marvik/state/statewriter.h"

CStateDatabase::CStateDatabase(const std::string& path) : m_file(path) {
  sqlite3* db = m_file.Open([this](sqlite3* opened) { return m_tables.Load(opened); });
  if (db == nullptr) m_tables.Forget();  // what a file found damaged during its load held
  m_writer = std::make_unique<CStateWriter>(
      db, [this](sqlite3* opened) { return LoadMarks(opened); },
      [this](int code) { m_file.ReportWriteFailure(code); });
  m_tables.WriteThrough(*m_writer);
  m_marks.WriteThrough(*m_writer);
  m_writer->PostIdle([this](sqlite3* opened) { return m_file.CheckAfterStart(opened, m_closing); },
                     CStateFile::kCheckDelay);
}

// The marks' read gives up first; what was queued is still written.
CStateDatabase::~CStateDatabase() {
  m_closing = true;
  m_writer.reset();
}

// On the writer thread, before its first job. Damage among the marks: the file goes aside as at
// the open, and the run goes on from an empty state, keeping the marks changed in it (written to
// the fresh file by the jobs queued).
sqlite3* CStateDatabase::LoadMarks(sqlite3* db) {
  if (m_marks.Load(db, m_closing)) return db;
  std::string problem;
  sqlite3* fresh = m_file.ReplaceDamaged(db, problem);
  m_tables.Forget();
  // Reported before the marks count as in, so that whoever waits for them finds it reported.
  m_file.Report(problem);
  m_marks.StartAfresh();
  return fresh;
}

void CStateDatabase::Flush() { m_writer->Flush(); }
