#pragma once

#include <QHash>
#include <QWidget>

#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QShowEvent;

// One page of the settings sheet, laid out from its dialog template; its tab caption is the
// template's caption. A page's members hold copies of the settings while the sheet is open:
// the controls are loaded from them the first time the page is shown, and saved into them when
// the user leaves the page or presses OK. A page that is never shown keeps its members exactly
// as they were given.
class CSettingPage : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CSettingPage)

 public:
  ~CSettingPage() override;

  // Exchanges values between the controls and the members: `save` copies the controls into the
  // members, otherwise the members are shown in the controls. Nothing is validated.
  void UpdateData(bool save);

  // True once the page has been shown and its controls hold its values.
  bool IsInitialized() const { return m_bInitialized; }

  // The user leaves the page or closes the sheet with OK: a page that was shown saves its
  // controls; one that never was keeps its members.
  void OnKillActive();

 protected:
  CSettingPage(int templateId, QWidget* parent);

  // The control with this id, or nullptr when the template has none.
  QWidget* Control(int id) const { return m_controls.value(id); }
  template <typename T>
  T* ControlAs(int id) const {
    return qobject_cast<T*>(Control(id));
  }

  // The page's own exchange, run by UpdateData.
  virtual void DoDataExchange(bool save) = 0;
  // Runs once, when the page is first shown; loads the controls. An override calls it first.
  virtual void OnInitDialog();

  void showEvent(QShowEvent* event) override;

  // Exchange helpers. A text that the user left as it was shown keeps its bytes, so a value
  // that is not valid code page 932 survives a visit to its page.
  static void ExchangeText(bool save, QLineEdit* edit, std::string& bytes);
  static void ExchangeComboText(bool save, QComboBox* combo, std::string& bytes);
  static void ExchangeRadio(bool save, QButtonGroup* group, int& value);
  static void ExchangeCheck(bool save, QCheckBox* check, bool& value);

 private:
  QHash<int, QWidget*> m_controls;
  bool m_bInitialized = false;
};
