// marvik-icons: writes the program icon as PNG files for the desktop's icon theme.
//
//   marvik-icons FOLDER    writes FOLDER/NxN/apps/marvik.png for N = 16, 32, 48, 64, 128, 256
//
// The pictures come from the program's own drawing code, so the desktop shows the icon the
// window shows. Run at build time; needs no display. The exit status is 1 when a file cannot be
// written, 2 on a usage error.

#include "marvik/res/images.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: marvik-icons FOLDER\n", stderr);
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    const QString path = folder + QStringLiteral("/marvik.png");
    if (!QDir().mkpath(folder) || !res::WriteApplicationIconPng(path, size)) {
      std::fprintf(stderr, "marvik-icons: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
