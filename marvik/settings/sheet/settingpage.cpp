/*
 * Builds a settings page from a dialog template and times the exchange between its controls and
 * members. The first show loads the controls through OnInitDialog; OnKillActive saves them later.
 * Both go through UpdateData to the derived page's DoDataExchange, which calls the static helpers
 * here.
 */
#include "marvik/settings/sheet/settingpage.h"

#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"
#include "marvik/res/qcodepage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// The member's bytes, unless the control now shows something else.
void SaveText(const QString& text, std::string& bytes) {
  // Compares with what the bytes look like when shown, not with the bytes themselves: undecodable
  // bytes would not survive a conversion to text and back.
  if (text != res::FromCp932(bytes)) {
    bytes = res::ToCp932(text);
  }
}

}  // namespace

CSettingPage::CSettingPage(int templateId, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(templateId));
  // With an unknown template id the page stays empty and Control returns nullptr for any id.
  if (const res::DialogTemplate* layout = res::FindDialogTemplate(templateId)) {
    m_controls = res::BuildDialog(this, *layout);
  }
}

CSettingPage::~CSettingPage() = default;

void CSettingPage::UpdateData(bool save) { DoDataExchange(save); }

void CSettingPage::OnKillActive() {
  // Controls that were never loaded hold no settings, and saving them would overwrite the members.
  if (m_bInitialized) {
    UpdateData(true);
  }
}

void CSettingPage::OnInitDialog() { UpdateData(false); }

void CSettingPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_bInitialized) {
    // The flag stays set, so coming back to a page does not load the members over its controls
    // again.
    m_bInitialized = true;
    OnInitDialog();
  }
}

void CSettingPage::ExchangeText(bool save, QLineEdit* edit, std::string& bytes) {
  if (save) {
    SaveText(edit->text(), bytes);
  } else {
    edit->setText(res::FromCp932(bytes));
  }
}

void CSettingPage::ExchangeComboText(bool save, QComboBox* combo, std::string& bytes) {
  if (save) {
    SaveText(combo->currentText(), bytes);
  } else {
    combo->setEditText(res::FromCp932(bytes));
  }
}

void CSettingPage::ExchangeRadio(bool save, QButtonGroup* group, int& value) {
  if (save) {
    value = res::RadioGroupValue(group);
  } else {
    res::SetRadioGroupValue(group, value);
  }
}

void CSettingPage::ExchangeCheck(bool save, QCheckBox* check, bool& value) {
  if (save) {
    value = check->isChecked();
  } else {
    check->setChecked(value);
  }
}
