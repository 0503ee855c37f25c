/*
 * Builds the warning in the constructor and leaves the outcome to QDialog's result: the button
 * roles end in accept or reject, and the overridable flag selects both the closing text and
 * whether 続行 is shown.
 */
#include "marvik/dialogs/certificateerrordlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CCertificateErrorDlg::CCertificateErrorDlg(const QString& host, const QString& error, bool overridable,
                                           QWidget* parent)
    : QDialog(parent),
      m_pAbort(new QPushButton(QStringLiteral("中止"), this)),
      m_pContinue(new QPushButton(QStringLiteral("続行"), this)) {
  setObjectName(QStringLiteral("certificateError"));
  setWindowTitle(QStringLiteral("証明書のエラー"));
  setAccessibleName(QStringLiteral("証明書のエラー"));
  // One arg call fills both places, so a "%2" inside the host is not itself substituted.
  QString text = QStringLiteral("%1 のサーバー証明書に問題があります。\n\n%2\n\n").arg(host, error);
  text += overridable ? QStringLiteral("続行すると、通信が盗み見られたり書き換えられたりするおそれがあります。"
                                       "続行した場合、このホストとポートのこの証明書は、同じエラーである限りプログラムを終了するまで確認しません。")
                      : QStringLiteral("このページは表示できません。");
  auto* message = new QLabel(text, this);
  message->setObjectName(QStringLiteral("message"));
  message->setAccessibleName(QStringLiteral("エラーの説明"));
  // Qt's automatic format detection could otherwise render markup found in the host or error text.
  message->setTextFormat(Qt::PlainText);
  message->setWordWrap(true);
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_pAbort->setObjectName(QStringLiteral("abort"));
  m_pAbort->setAccessibleName(QStringLiteral("中止"));
  m_pContinue->setObjectName(QStringLiteral("continue"));
  m_pContinue->setAccessibleName(QStringLiteral("この証明書で続行"));
  m_pContinue->setAutoDefault(false);
  // Hidden rather than left out, so ContinueButton() is non-null in both cases.
  m_pContinue->setVisible(overridable);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(m_pAbort, QDialogButtonBox::RejectRole);
  buttons->addButton(m_pContinue, QDialogButtonBox::AcceptRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message);
  layout->addWidget(buttons);
  // Without an explicit default, the button box would make its first accept-role button, 続行, the
  // default when shown.
  m_pAbort->setDefault(true);
  m_pAbort->setFocus();
}
