#pragma once

#include <QObject>
#include <QString>

class CAddressHistory;
class CStateDatabase;
class QComboBox;
class QToolBar;

// The address row of the top bars: "URL:" and the address bar, an editable drop-down whose list
// is the address history (each address once, kept in the state database).
class CAddressRow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CAddressRow)

 public:
  // Fills `row` (the parent) with the label and the address bar; `state` may be null.
  CAddressRow(QToolBar* row, CStateDatabase* state);

  // The text of the edit field, as typed.
  QString Text() const;
  // Shows `url` in the edit field and puts it first in the list; its index, or -1 for an empty
  // text, which is not listed.
  int SetAddressText(const QString& url);
  // Gives the address bar the keyboard focus with the whole address selected, so that typing
  // replaces it.
  void Focus();

  QComboBox* Combo() const { return m_pCombo; }

 Q_SIGNALS:
  // Enter in the edit field.
  void enterPressed();
  // An entry chosen from the drop-down list; it stands in the edit field now.
  void addressChosen();

 private:
  QComboBox* m_pCombo;
  CAddressHistory* m_pHistory;  // owned by the combo box
};
