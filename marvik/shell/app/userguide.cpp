/*
 * Looks for the guide at two places under the program's folder and returns the first that is a
 * file, with symbolic links resolved.
 */
#include "marvik/shell/app/userguide.h"

#include "marvik/platform/programpath.h"

#include <QFileInfo>

QString UserGuidePath() {
  const QString folder = QString::fromStdString(marvik::ProgramDirectory());
  if (folder.isEmpty()) return {};
  const QString candidates[] = {folder + QStringLiteral("guide.html"), folder + QStringLiteral(MARVIK_INSTALLED_GUIDE)};
  for (const QString& candidate : candidates) {
    const QFileInfo file(candidate);
    if (file.isFile()) return file.canonicalFilePath();
  }
  return {};
}
