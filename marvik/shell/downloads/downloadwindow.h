#pragma once

#include <QWidget>

class CDownloadItem;
class CDownloadManager;
class CDownloadRow;
class QVBoxLayout;

// The downloads window: one row per download of the run, the newest at the top.
class CDownloadWindow final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CDownloadWindow)

 public:
  CDownloadWindow(CDownloadManager* manager, QWidget* parent);

  // The row of `item`, or null.
  CDownloadRow* RowOf(const CDownloadItem* item) const;

 private:
  void HandleDownloadAdded(CDownloadItem* item);

  QVBoxLayout* m_pRows;
};
