#include "marvik/shell/session/addresshistory.h"

#include "marvik/state/statedatabase.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QTimer>

CAddressHistory::CAddressHistory(QComboBox* combo, CStateDatabase* state,
                                 std::function<void(const QString&)> navigate)
    : QObject(combo), m_pCombo(combo), m_pState(state), m_navigate(std::move(navigate)) {
  combo->setDuplicatesEnabled(false);
  if (state != nullptr) {
    for (const std::string& url : state->Addresses()) combo->addItem(QString::fromStdString(url));
  }
  combo->setCurrentIndex(-1);  // the field starts empty, as it did before there was a history
  combo->view()->window()->installEventFilter(this);
  connect(combo, &QComboBox::activated, this, &CAddressHistory::HandleActivated);
}

int CAddressHistory::Add(const QString& url) {
  if (url.isEmpty()) {
    m_pCombo->setCurrentIndex(-1);
    m_pCombo->setEditText(url);
    return -1;
  }
  const int listed = m_pCombo->findText(url, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (listed != 0) {
    if (listed > 0) m_pCombo->removeItem(listed);
    m_pCombo->insertItem(0, url);
  }
  while (m_pCombo->count() > static_cast<int>(CStateDatabase::kMaxAddresses)) m_pCombo->removeItem(m_pCombo->count() - 1);
  // Current and shown text agree, so that the field losing the focus chooses nothing.
  m_pCombo->setCurrentIndex(0);
  m_pCombo->setEditText(url);
  if (m_pState != nullptr) m_pState->AddAddress(url.toStdString());
  return 0;
}

// The drop-down hides before it reports the choice; the mark lasts until the events of that
// moment have been handled.
bool CAddressHistory::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide) {
    m_bPopupClosing = true;
    QTimer::singleShot(0, this, [this] { m_bPopupClosing = false; });
  }
  return QObject::eventFilter(watched, event);
}

void CAddressHistory::HandleActivated(int index) {
  if (!m_bPopupClosing || index < 0) return;
  m_bPopupClosing = false;
  m_navigate(m_pCombo->itemText(index));
}
