#include "marvik/shell/page/openfiledialog.h"

#include <QFileDialog>

QString AskForFileToOpen(QWidget* parent) {
  const QString filters = QStringLiteral("htmlファイル()*.html,*.htm (*.html *.htm);;すべてのファイル(*.*) (*)");
  return QFileDialog::getOpenFileName(parent, QString(), QString(), filters);
}
