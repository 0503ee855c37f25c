#include "marvik/shell/page/findbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

QToolButton* Button(const QString& text, const QString& accessibleName, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(accessibleName);
  button->setAccessibleName(accessibleName);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

CFindBar::CFindBar(QWebEngineView* view, QWidget* parent)
    : QWidget(parent),
      m_pView(view),
      m_pText(new QLineEdit(this)),
      m_pPrevious(Button(QStringLiteral("▲"), QStringLiteral("前を検索"), this)),
      m_pNext(Button(QStringLiteral("▼"), QStringLiteral("次を検索"), this)),
      m_pMatchCase(new QCheckBox(QStringLiteral("大文字と小文字を区別(&C)"), this)),
      m_pMatches(new QLabel(this)),
      m_pClose(Button(QStringLiteral("×"), QStringLiteral("検索バーを閉じる"), this)) {
  setObjectName(QStringLiteral("findbar"));
  setAccessibleName(QStringLiteral("ページ内検索"));
  m_pText->setObjectName(QStringLiteral("findtext"));
  m_pText->setAccessibleName(QStringLiteral("検索する文字列"));
  m_pText->setClearButtonEnabled(true);
  m_pText->setMaximumWidth(240);
  m_pPrevious->setObjectName(QStringLiteral("findprevious"));
  m_pNext->setObjectName(QStringLiteral("findnext"));
  m_pMatchCase->setObjectName(QStringLiteral("findcase"));
  m_pMatchCase->setAccessibleName(QStringLiteral("大文字と小文字を区別する"));
  m_pMatches->setObjectName(QStringLiteral("findmatches"));
  m_pMatches->setAccessibleName(QStringLiteral("一致した数"));
  m_pClose->setObjectName(QStringLiteral("findclose"));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(new QLabel(QStringLiteral("検索:"), this));
  layout->addWidget(m_pText);
  layout->addWidget(m_pPrevious);
  layout->addWidget(m_pNext);
  layout->addWidget(m_pMatchCase);
  layout->addWidget(m_pMatches);
  layout->addStretch();
  layout->addWidget(m_pClose);

  // The engine drops the answer of a search that the next letter overtakes, so typing searches
  // once it pauses.
  m_typing.setSingleShot(true);
  m_typing.setInterval(150);
  connect(&m_typing, &QTimer::timeout, this, [this] { Find(false); });
  connect(m_pText, &QLineEdit::textChanged, this, [this] { m_typing.start(); });
  connect(m_pText, &QLineEdit::returnPressed, this, [this] {
    Find(QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
  });
  connect(m_pNext, &QToolButton::clicked, this, [this] { Find(false); });
  connect(m_pPrevious, &QToolButton::clicked, this, [this] { Find(true); });
  // The engine goes on with a search of the same text whatever its flags: the old one ends first.
  connect(m_pMatchCase, &QCheckBox::toggled, this, [this] {
    if (m_pView) m_pView->page()->findText(QString());
    Find(false);
  });
  connect(m_pClose, &QToolButton::clicked, this, &CFindBar::Close);
  // Another page makes the count stale.
  if (m_pView) connect(m_pView, &QWebEngineView::urlChanged, m_pMatches, &QLabel::clear);
  hide();
}

void CFindBar::Open() {
  show();
  m_pText->setFocus(Qt::ShortcutFocusReason);
  m_pText->selectAll();
  if (!m_pText->text().isEmpty()) Find(false);
}

void CFindBar::FindAgain(bool backward) {
  if (isHidden() || m_pText->text().isEmpty()) {
    Open();
    return;
  }
  Find(backward);
}

void CFindBar::Close() {
  if (m_pView) {
    ++m_nSearch;
    m_pView->page()->findText(QString());  // clears the highlight
    m_pView->setFocus(Qt::OtherFocusReason);
  }
  m_pMatches->clear();
  hide();
}

QString CFindBar::MatchText() const { return m_pMatches->text(); }

void CFindBar::Find(bool backward) {
  if (!m_pView) return;
  m_typing.stop();
  const int search = ++m_nSearch;
  const QString text = m_pText->text();
  if (text.isEmpty()) {
    m_pView->page()->findText(QString());
    m_pMatches->clear();
    return;
  }
  QWebEnginePage::FindFlags flags;
  if (backward) flags |= QWebEnginePage::FindBackward;
  if (m_pMatchCase->isChecked()) flags |= QWebEnginePage::FindCaseSensitively;
  // Typing starts a search per letter; only the answer to the latest one counts.
  m_pView->page()->findText(text, flags, [bar = QPointer<CFindBar>(this), search](const QWebEngineFindTextResult& result) {
    if (bar && search == bar->m_nSearch) bar->ShowResult(result);
  });
}

void CFindBar::ShowResult(const QWebEngineFindTextResult& result) {
  if (m_pText->text().isEmpty()) {
    m_pMatches->clear();
  } else if (result.numberOfMatches() == 0) {
    m_pMatches->setText(QString::fromUtf8(kNotFound));
  } else {
    m_pMatches->setText(QStringLiteral("%1 / %2").arg(result.activeMatch()).arg(result.numberOfMatches()));
  }
}

// Esc belongs to the bar while the focus is in it, not to the window's stop key.
bool CFindBar::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void CFindBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Close();
    return;
  }
  QWidget::keyPressEvent(event);
}
