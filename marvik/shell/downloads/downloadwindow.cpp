/*
 * Lists the manager's downloads in a scrolling column of rows. The constructor adds a row for each
 * item already there and then follows DownloadAdded, so both paths end in HandleDownloadAdded. The
 * window keeps no list of its rows; RowOf finds them among its children.
 */
#include "marvik/shell/downloads/downloadwindow.h"

#include "marvik/shell/downloads/downloaditem.h"
#include "marvik/shell/downloads/downloadmanager.h"
#include "marvik/shell/downloads/downloadrow.h"

#include <QScrollArea>
#include <QVBoxLayout>

CDownloadWindow::CDownloadWindow(CDownloadManager* manager, QWidget* parent)
    : QWidget(parent, Qt::Window), m_pRows(new QVBoxLayout) {
  setObjectName(QStringLiteral("downloads"));
  setWindowTitle(QStringLiteral("ダウンロード"));
  setAccessibleName(QStringLiteral("ダウンロード"));
  // Closing it only hides it; the list stays for the run, and it never keeps the program alive.
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* list = new QWidget;
  list->setAccessibleName(QStringLiteral("ダウンロードの項目"));
  auto* column = new QVBoxLayout(list);
  column->addLayout(m_pRows);
  column->addStretch();
  auto* scroll = new QScrollArea(this);
  scroll->setAccessibleName(QStringLiteral("ダウンロードの一覧"));
  scroll->setWidgetResizable(true);
  scroll->setWidget(list);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  resize(460, 320);
  // Items come oldest first and each goes in at the top: A, B, C end up as C, B, A.
  for (CDownloadItem* item : manager->Items()) HandleDownloadAdded(item);
  connect(manager, &CDownloadManager::DownloadAdded, this, &CDownloadWindow::HandleDownloadAdded);
}

void CDownloadWindow::HandleDownloadAdded(CDownloadItem* item) { m_pRows->insertWidget(0, new CDownloadRow(item, this)); }

CDownloadRow* CDownloadWindow::RowOf(const CDownloadItem* item) const {
  // The layout has made the rows children of the inner list widget; findChildren searches all
  // levels and still reaches them.
  for (CDownloadRow* row : findChildren<CDownloadRow*>()) {
    if (row->Item() == item) return row;
  }
  return nullptr;
}
