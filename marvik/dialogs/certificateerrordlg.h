#pragma once

#include <QDialog>

class QPushButton;

// Asks whether to go on to a host whose TLS certificate has a fault. 中止 is the default (Enter,
// Esc and the close box all stop); 続行 (accept) trusts this certificate with this fault at this
// host and port for the rest of the run. A fault
// that may not be overridden only informs, with 中止 alone.
class CCertificateErrorDlg final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CCertificateErrorDlg)

 public:
  CCertificateErrorDlg(const QString& host, const QString& error, bool overridable, QWidget* parent);

  QPushButton* AbortButton() const { return m_pAbort; }
  QPushButton* ContinueButton() const { return m_pContinue; }

 private:
  QPushButton* m_pAbort;
  QPushButton* m_pContinue;
};
