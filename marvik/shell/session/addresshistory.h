#pragma once

#include <QObject>
#include <QString>
#include <functional>

class CStateDatabase;
class QComboBox;

// The address bar's drop-down list: each address once, the most recent first, kept across runs
// in the state database. Choosing an entry from the drop-down navigates to it.
class CAddressHistory final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CAddressHistory)

 public:
  // Fills `combo` (the parent) from `state` (may be null: nothing kept); `navigate` goes to a
  // chosen entry.
  CAddressHistory(QComboBox* combo, CStateDatabase* state, std::function<void(const QString&)> navigate);

  // Shows `url` in the edit field and puts it first in the list (moving it when it is listed);
  // an empty address is shown but not listed. The list index of `url`, or -1.
  int Add(const QString& url);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HandleActivated(int index);

  QComboBox* m_pCombo;
  CStateDatabase* m_pState;
  std::function<void(const QString&)> m_navigate;
  // Set while the drop-down closes: only a choice made there navigates (the combo box also
  // reports an entry as chosen when the typed text matches it as the field loses the focus).
  bool m_bPopupClosing = false;
};
