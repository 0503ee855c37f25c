#include "marvik/dialogs/debugdlg.h"

#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/res/stringtable.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

#include <optional>

namespace {

constexpr const char* kIntegerPrompt = "整数を入力してください。";

// A field of the article, or "" when the article has none (the getters leave `out` alone then).
std::string Field(const CArticle& article, int (CArticle::*get)(std::string&) const) {
  std::string text;
  (article.*get)(text);
  return text;
}

}  // namespace

CDebugDlg::CDebugDlg(QWidget* parent, CIndexStore* store) : QDialog(parent), m_pGivenStore(store) {
  setObjectName(QString::number(res::kDialogDebug));
  const QHash<int, QWidget*> controls = res::BuildDialog(this, *res::FindDialogTemplate(res::kDialogDebug));
  m_pIndexEdit = qobject_cast<QLineEdit*>(controls.value(res::IDC_DEBUG_INDEX));
  m_pMaxIndexEdit = qobject_cast<QLineEdit*>(controls.value(res::IDC_DEBUG_MAX_INDEX));
  m_pDateEdit = qobject_cast<QLineEdit*>(controls.value(res::IDC_DEBUG_DATE));
  m_pSourceEdit = qobject_cast<QLineEdit*>(controls.value(res::IDC_DEBUG_SOURCE));
  m_pTitleEdit = qobject_cast<QLineEdit*>(controls.value(res::IDC_DEBUG_TITLE));
  m_pUrlEdit = qobject_cast<QLineEdit*>(controls.value(res::IDC_DEBUG_URL));
  // The default button also takes Enter from the index box.
  auto* search = qobject_cast<QPushButton*>(controls.value(res::IDC_DEBUG_SEARCH));
  connect(search, &QPushButton::clicked, this, &CDebugDlg::OnSearch);
}

void CDebugDlg::Open() {
  show();
  raise();
  activateWindow();
}

void CDebugDlg::SetCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

void CDebugDlg::reject() {
  if (!m_closeHandler) {
    QDialog::reject();
    return;
  }
  hide();
  // Queued: the handler may delete this window, which must not happen inside its own key or
  // close event. If the window is deleted first, the call is dropped with it.
  QMetaObject::invokeMethod(this, m_closeHandler, Qt::QueuedConnection);
}

void CDebugDlg::showEvent(QShowEvent* event) {
  if (!m_bInitialised && !event->spontaneous()) {
    m_bInitialised = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

// The count is taken once: a later reload of the store does not change the number shown.
void CDebugDlg::OnInitDialog() {
  m_pStore = m_pGivenStore;
  m_nMaxIndex = m_pStore != nullptr ? m_pStore->GetCount() : 0;
  UpdateData(false);
}

// An index that does not name an article changes nothing. A tree-bar worker may be filling or
// clearing the store meanwhile: GetArticle gives a copy taken under the store's lock, which a
// Clear() cannot delete, and none when the store was emptied after the count was read.
void CDebugDlg::OnSearch() {
  UpdateData(true);  // on bad text the prompt has been shown; the search goes on with the old index
  if (m_pStore == nullptr || m_nIndex < 0 || m_nIndex >= m_pStore->GetCount()) return;
  const std::optional<CArticle> article = m_pStore->GetArticle(m_nIndex);
  if (!article) return;
  m_strDate = Field(*article, &CArticle::GetDate);
  m_strSource = Field(*article, &CArticle::GetSource);
  m_strTitle = Field(*article, &CArticle::GetTitle);
  m_strUrl = Field(*article, &CArticle::GetUrl);
  UpdateData(false);
}

bool CDebugDlg::UpdateData(bool saveAndValidate) {
  if (!saveAndValidate) {
    m_pIndexEdit->setText(QString::number(m_nIndex));
    m_pMaxIndexEdit->setText(QString::number(m_nMaxIndex));
    m_pDateEdit->setText(res::FromCp932(m_strDate));
    m_pSourceEdit->setText(res::FromCp932(m_strSource));
    m_pTitleEdit->setText(res::FromCp932(m_strTitle));
    m_pUrlEdit->setText(res::FromCp932(m_strUrl));
    return true;
  }
  // The other boxes are read-only and show the members, so only the index is read back;
  // reading them would also pass bytes without a Unicode form through a lossy round trip.
  bool isInteger = false;
  const int index = m_pIndexEdit->text().toInt(&isInteger, 10);
  if (!isInteger) {
    QMessageBox::warning(this, res::LoadText(res::IDS_APP_NAME), res::Tr(kIntegerPrompt));
    m_pIndexEdit->setFocus();
    m_pIndexEdit->selectAll();
    return false;
  }
  m_nIndex = index;
  return true;
}
