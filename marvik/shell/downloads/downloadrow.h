#pragma once

#include <QFrame>

class CDownloadItem;
class QLabel;
class QProgressBar;
class QPushButton;

// One line of the downloads window: the file's name, a progress bar, the bytes and the speed
// (or how it ended), and the buttons to cancel it and to open its folder.
class CDownloadRow final : public QFrame {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CDownloadRow)

 public:
  CDownloadRow(CDownloadItem* item, QWidget* parent);

  CDownloadItem* Item() const { return m_pItem; }
  // What the status line says about `item`: bytes and speed, or how it ended.
  static QString StatusText(const CDownloadItem& item);

 private:
  void HandleChanged();
  void HandleOpenFolder();

  CDownloadItem* m_pItem;
  QLabel* m_pName;
  QProgressBar* m_pProgress;
  QLabel* m_pStatus;
  QPushButton* m_pCancel;
  QPushButton* m_pOpenFolder;
};
