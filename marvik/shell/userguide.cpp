/*
 * Looks for the user guide in two places under the program's folder, the first match winning, and
 * returns an empty string when neither is a file.
 */
#include "marvik/shell/userguide.h"

#include "marvik/platform/programpath.h"

#include <QFileInfo>

QString UserGuidePath() {
  const QString folder = QString::fromStdString(marvik::ProgramDirectory());
  if (folder.isEmpty()) return {};
  for (const QString& candidate : {folder + QStringLiteral("guide.html"), folder + QStringLiteral(MARVIK_INSTALLED_GUIDE)}) {
    const QFileInfo file(candidate);
    if (file.isFile()) return file.canonicalFilePath();
  }
  return {};
}
