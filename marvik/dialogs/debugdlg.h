#pragma once

#include <QDialog>

#include <functional>
#include <string>

class CIndexStore;
class QLineEdit;
class QShowEvent;

// A modeless window for looking at the index store's articles one at a time: type an index,
// press "serch", and it shows that article's date text, source, title and URL, with the number
// of articles the store held when the window opened.
class CDebugDlg final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CDebugDlg)

 public:
  // `store` is borrowed and must outlive the window; it is taken into m_pStore when the window
  // is first shown.
  CDebugDlg(QWidget* parent, CIndexStore* store);

  // Shows the window, loading it from the store the first time. show() does the same.
  void Open();

  // Esc and the close box end the window by calling `handler` (queued, once control is back
  // in the event loop) instead of only hiding it, so that the frame can forget the window and
  // its next debug command opens a new one at once. The handler may delete the window. Without
  // a handler, the window is just hidden.
  void SetCloseHandler(std::function<void()> handler);
  // Esc, and the close box through QDialog::closeEvent.
  void reject() override;

  // Code page 932 bytes, shown as Unicode.
  std::string m_strDate;
  int m_nIndex = 0;
  int m_nMaxIndex = 0;
  std::string m_strSource;
  std::string m_strTitle;
  std::string m_strUrl;
  CIndexStore* m_pStore = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void OnSearch();
  // Members to controls (false) or the index box to m_nIndex (true). Reading fails, with the
  // integer prompt and m_nIndex kept, when the box does not hold a decimal integer.
  bool UpdateData(bool saveAndValidate);

  CIndexStore* m_pGivenStore;  // the frame's store, until the first show takes it into m_pStore
  bool m_bInitialised = false;
  std::function<void()> m_closeHandler;
  QLineEdit* m_pIndexEdit = nullptr;
  QLineEdit* m_pMaxIndexEdit = nullptr;
  QLineEdit* m_pDateEdit = nullptr;
  QLineEdit* m_pSourceEdit = nullptr;
  QLineEdit* m_pTitleEdit = nullptr;
  QLineEdit* m_pUrlEdit = nullptr;
};
