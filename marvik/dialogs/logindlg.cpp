/*
 * Builds a login form whose wording depends on whether a site or a proxy is asking. The buttons
 * only end the dialog with accept or reject; the typed values stay in the two line edits, from
 * which the accessors read them on request. The dialog object must therefore still exist when the
 * caller collects them.
 */
#include "marvik/dialogs/logindlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CLoginDlg::CLoginDlg(Kind kind, const QString& host, const QString& realm, QWidget* parent)
    : QDialog(parent), m_pUser(new QLineEdit(this)), m_pPassword(new QLineEdit(this)) {
  const bool proxy = kind == Kind::Proxy;
  setObjectName(QStringLiteral("login"));
  setWindowTitle(proxy ? QStringLiteral("プロキシの認証") : QStringLiteral("認証が必要です"));
  setAccessibleName(windowTitle());
  auto* message = new QLabel(this);
  message->setObjectName(QStringLiteral("message"));
  message->setAccessibleName(QStringLiteral("認証の説明"));
  // Host and realm are shown literally; the default format would render text that looks like HTML.
  message->setTextFormat(Qt::PlainText);
  message->setText(proxy ? QStringLiteral("プロキシ %1 がユーザー名とパスワードを求めています。").arg(host)
                         : QStringLiteral("%1 がユーザー名とパスワードを求めています。").arg(host));
  message->setWordWrap(true);
  auto* realmLabel = new QLabel(QStringLiteral("領域: %1").arg(realm), this);
  realmLabel->setObjectName(QStringLiteral("realm"));
  realmLabel->setAccessibleName(QStringLiteral("認証の領域"));
  realmLabel->setTextFormat(Qt::PlainText);
  realmLabel->setWordWrap(true);
  m_pUser->setObjectName(QStringLiteral("user"));
  m_pUser->setAccessibleName(QStringLiteral("ユーザー名"));
  m_pPassword->setObjectName(QStringLiteral("password"));
  m_pPassword->setAccessibleName(QStringLiteral("パスワード"));
  m_pPassword->setEchoMode(QLineEdit::Password);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Only the caption changes: the button keeps its accept role, which is what raises accepted
  // below.
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ログイン"));
  buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("ログイン"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("キャンセル"));
  // The fields are not checked first, so an empty user name or password is accepted too.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QFormLayout(this);
  layout->addRow(message);
  layout->addRow(realmLabel);
  // The form layout makes the field its label's buddy, so Alt+U moves the focus there.
  layout->addRow(QStringLiteral("ユーザー名(&U):"), m_pUser);
  layout->addRow(QStringLiteral("パスワード(&P):"), m_pPassword);
  layout->addRow(buttons);
  m_pUser->setFocus();
}

QString CLoginDlg::User() const { return m_pUser->text(); }

// Password echo mode masks only the display; text() returns what was typed, even after a cancel.
QString CLoginDlg::Password() const { return m_pPassword->text(); }
