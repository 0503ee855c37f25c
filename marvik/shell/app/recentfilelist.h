#pragma once

#include <QString>
#include <QStringList>

// The recent-file list of the menus: up to four files, newest first, kept in the per-user
// settings of the application ("Local AppWizard-Generated Applications" / "marvik_m").
class CRecentFileList final {
 public:
  static constexpr int kSize = 4;

  CRecentFileList();
  QStringList Files() const { return m_files; }
  // Moves `path` to the front (adding it), drops the oldest beyond four and saves.
  void Add(const QString& path);
  void Remove(const QString& path);

 private:
  void Save() const;
  QStringList m_files;
};
