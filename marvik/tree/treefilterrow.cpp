/*
 * Lays out the filter box and the check box in one row and turns what the user does there into
 * signals. Typed text goes out as code page 932 bytes, while Enter and the check box are passed on
 * directly. An event filter on the box gets its keys first, so that Esc and Enter can be claimed
 * from the window's shortcuts.
 */
#include "marvik/tree/treefilterrow.h"

#include "marvik/res/qcodepage.h"
#include "marvik/res/resourceids.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

CTreeFilterRow::CTreeFilterRow(QWidget* parent)
    : QWidget(parent), m_pFilter(new QLineEdit), m_pUnreadOnly(new QCheckBox(QStringLiteral("未読のみ"))) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pFilter->setObjectName(QString::number(res::IDC_TREEBAR_FILTER));
  m_pFilter->setAccessibleName(QStringLiteral("絞り込み"));
  m_pFilter->setPlaceholderText(QStringLiteral("絞り込み"));
  m_pFilter->setClearButtonEnabled(true);
  m_pFilter->installEventFilter(this);
  layout->addWidget(m_pFilter);
  m_pUnreadOnly->setObjectName(QString::number(res::IDC_TREEBAR_UNREAD_ONLY));
  m_pUnreadOnly->setAccessibleName(QStringLiteral("未読のみ"));
  m_pUnreadOnly->setToolTip(QStringLiteral("未読の記事だけを表示します"));
  layout->addWidget(m_pUnreadOnly);
  connect(m_pFilter, &QLineEdit::textEdited, this,
          [this](const QString& text) { Q_EMIT filterChanged(res::ToCp932(text)); });
  connect(m_pFilter, &QLineEdit::returnPressed, this, &CTreeFilterRow::openFirstRequested);
  connect(m_pUnreadOnly, &QCheckBox::toggled, this, &CTreeFilterRow::unreadOnlyToggled);
}

void CTreeFilterRow::Focus() {
  m_pFilter->setFocus(Qt::ShortcutFocusReason);
  m_pFilter->selectAll();
}

bool CTreeFilterRow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == m_pFilter && (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && HandleFilterKey(event)) {
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Esc with text and Enter are claimed before the window's shortcuts see them; Enter then stays
// the box's (returnPressed). Esc in an empty box stops the page as anywhere else.
bool CTreeFilterRow::HandleFilterKey(QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  // Enter on the numeric keypad carries KeypadModifier, so it counts as plain; Ctrl+Enter does
  // not.
  const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
  const bool clears = key->key() == Qt::Key_Escape && !m_pFilter->text().isEmpty();
  const bool ours = plain && (clears || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
  if (!ours) return false;
  // Accepting the override makes Qt send the key on as a KeyPress instead of firing a shortcut, so
  // a claimed key passes here twice and acts only the second time.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  if (key->key() != Qt::Key_Escape) return false;
  m_pFilter->clear();
  // clear() does not raise textEdited, so the empty filter is announced by hand; otherwise the
  // tree would stay narrowed.
  Q_EMIT filterChanged(std::string());
  return true;
}
