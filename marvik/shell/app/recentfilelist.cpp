/*
 * Keeps the recent files in memory, read from the settings once at construction, and writes every
 * slot back after each Add or Remove.
 */
#include "marvik/shell/app/recentfilelist.h"

#include <QSettings>

namespace {

QSettings Store() {
  return QSettings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("marvik_m"));
}

// Slots count from 1 in the settings: index 0 is stored as File1, index 3 as File4.
QString Key(int i) { return QStringLiteral("Recent File List/File%1").arg(i + 1); }

}  // namespace

CRecentFileList::CRecentFileList() {
  QSettings store = Store();
  for (int i = 0; i < kSize; ++i) {
    const QString path = store.value(Key(i)).toString();
    // Empty slots are skipped, so a gap closes up.
    if (!path.isEmpty()) m_files.append(path);
  }
}

void CRecentFileList::Add(const QString& path) {
  m_files.removeAll(path);
  m_files.prepend(path);
  while (m_files.size() > kSize) m_files.removeLast();
  Save();
}

void CRecentFileList::Remove(const QString& path) {
  m_files.removeAll(path);
  Save();
}

void CRecentFileList::Save() const {
  QSettings store = Store();
  for (int i = 0; i < kSize; ++i) {
    if (i < m_files.size()) {
      store.setValue(Key(i), m_files[i]);
    } else {
      // Clears slots beyond a shortened list; otherwise a removed file would come back at the next
      // start.
      store.remove(Key(i));
    }
  }
}
