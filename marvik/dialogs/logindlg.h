#pragma once

#include <QDialog>

class QLineEdit;

// Asks for a user name and a password for a site or a proxy, naming the host and the realm.
// The password stays in this dialog's field; nothing here writes it anywhere.
class CLoginDlg final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CLoginDlg)

 public:
  enum class Kind { Site, Proxy };
  CLoginDlg(Kind kind, const QString& host, const QString& realm, QWidget* parent);

  QString User() const;
  QString Password() const;
  QLineEdit* UserField() const { return m_pUser; }
  QLineEdit* PasswordField() const { return m_pPassword; }

 private:
  QLineEdit* m_pUser;
  QLineEdit* m_pPassword;
};
