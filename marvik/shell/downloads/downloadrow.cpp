/*
 * Shows one download item as a row and keeps it current. The item's Changed signal leads to
 * HandleChanged, which reads the item afresh and sets the bar, the status line and the cancel
 * button; the row stores no progress of its own. The cancel button calls the item directly, and
 * the result comes back through the same signal. The item must outlive its row, which holds a
 * plain pointer.
 */
#include "marvik/shell/downloads/downloadrow.h"

#include "marvik/shell/downloads/downloaditem.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

namespace {

// One decimal in steps of 1024 with the customary unit names: 1536 bytes become 1.5 kB.
QString Size(qint64 bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat); }

QPushButton* Button(const QString& text, const QString& accessibleName, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  button->setAccessibleName(accessibleName);
  return button;
}

}  // namespace

CDownloadRow::CDownloadRow(CDownloadItem* item, QWidget* parent)
    : QFrame(parent),
      m_pItem(item),
      m_pName(new QLabel(item->FileName(), this)),
      m_pProgress(new QProgressBar(this)),
      m_pStatus(new QLabel(this)),
      m_pCancel(Button(QStringLiteral("中止"), QStringLiteral("ダウンロードを中止"), "cancel", this)),
      m_pOpenFolder(Button(QStringLiteral("フォルダを開く"), QStringLiteral("保存先のフォルダを開く"), "openFolder", this)) {
  setFrameShape(QFrame::StyledPanel);
  setAccessibleName(QStringLiteral("ダウンロード: %1").arg(item->FileName()));
  m_pName->setObjectName(QStringLiteral("name"));
  m_pName->setAccessibleName(QStringLiteral("ファイル名"));
  m_pName->setToolTip(item->FilePath());
  m_pProgress->setObjectName(QStringLiteral("progress"));
  m_pProgress->setAccessibleName(QStringLiteral("進行状況"));
  m_pStatus->setObjectName(QStringLiteral("status"));
  m_pStatus->setAccessibleName(QStringLiteral("状態"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(m_pName, 0, 0);
  layout->addWidget(m_pCancel, 0, 1);
  layout->addWidget(m_pOpenFolder, 0, 2);
  layout->addWidget(m_pProgress, 1, 0, 1, 3);
  layout->addWidget(m_pStatus, 2, 0, 1, 3);
  layout->setColumnStretch(0, 1);
  connect(item, &CDownloadItem::Changed, this, &CDownloadRow::HandleChanged);
  connect(m_pCancel, &QPushButton::clicked, item, &CDownloadItem::Cancel);
  connect(m_pOpenFolder, &QPushButton::clicked, this, &CDownloadRow::HandleOpenFolder);
  // The first fill: an item that has ended already may send no further signal.
  HandleChanged();
}

QString CDownloadRow::StatusText(const CDownloadItem& item) {
  switch (item.GetState()) {
    case CDownloadItem::State::Finished: return QStringLiteral("完了 (%1)").arg(Size(item.ReceivedBytes()));
    case CDownloadItem::State::Cancelled: return QStringLiteral("中止しました");
    case CDownloadItem::State::Failed: return QStringLiteral("失敗しました: %1").arg(item.ErrorText());
    case CDownloadItem::State::Running: break;
  }
  // A running item shows received and total size, or the received size alone while the total is
  // -1.
  QString text = item.TotalBytes() >= 0 ? QStringLiteral("%1 / %2").arg(Size(item.ReceivedBytes()), Size(item.TotalBytes()))
                                        : Size(item.ReceivedBytes());
  // The speed stays 0 until the item has taken its first sample, and is left out until then.
  if (item.BytesPerSecond() > 0) {
    text += QStringLiteral(" (%1/秒)").arg(Size(static_cast<qint64>(item.BytesPerSecond())));
  }
  return text;
}

void CDownloadRow::HandleChanged() {
  const bool running = m_pItem->GetState() == CDownloadItem::State::Running;
  const qint64 total = m_pItem->TotalBytes();
  if (running && total <= 0) {
    m_pProgress->setRange(0, 0);  // busy: the size is not known
  } else {
    // The bar counts in thousandths, so that files beyond the range of int fit.
    m_pProgress->setRange(0, 1000);
    const bool finished = m_pItem->GetState() == CDownloadItem::State::Finished;
    // Multiplying first keeps the fraction: 1,500,000 of 6,000,000 bytes give 250, where dividing
    // first would give 0. A finished download fills the bar even without a known total; one that
    // ended otherwise without a total shows 0.
    m_pProgress->setValue(finished ? 1000 : total > 0 ? int(m_pItem->ReceivedBytes() * 1000 / total) : 0);
  }
  m_pStatus->setText(StatusText(*m_pItem));
  m_pCancel->setEnabled(running);
}

void CDownloadRow::HandleOpenFolder() { QDesktopServices::openUrl(QUrl::fromLocalFile(m_pItem->Folder())); }
