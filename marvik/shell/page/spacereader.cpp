#include "marvik/shell/page/spacereader.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

// Scrolls by 7/8 of the window, so that a line of the last screen stays in sight. "at end" also
// covers a page shorter than the window. A control that takes Space itself (or a frame, whose
// own focused element this document cannot see) gets it back untouched.
constexpr char kReadOnScript[] = R"JS((function (back, fromPage) {
  var e = document.activeElement;
  if (fromPage && e && (e.isContentEditable || /^(INPUT|TEXTAREA|SELECT|BUTTON|IFRAME|FRAME|OBJECT|EMBED)$/.test(e.tagName)))
    return 'control';
  var root = document.scrollingElement || document.documentElement;
  if (!back && window.scrollY + window.innerHeight >= root.scrollHeight - 1) return 'end';
  window.scrollBy({top: (back ? -1 : 1) * Math.round(window.innerHeight * 0.875), behavior: 'instant'});
  return 'scrolled';
})(%1, %2))JS";

bool IsReaderSpace(const QKeyEvent& key) {
  if (key.key() != Qt::Key_Space) return false;
  const Qt::KeyboardModifiers others = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  return others == Qt::NoModifier;
}

}  // namespace

CSpaceReader::CSpaceReader(QWebEngineView* view, std::function<void()> atEnd)
    : QObject(view), m_pView(view), m_atEnd(std::move(atEnd)) {
  view->installEventFilter(this);
  for (QObject* child : view->children()) {
    if (child->isWidgetType()) child->installEventFilter(this);
  }
}

void CSpaceReader::ReadOn(QWebEngineView* view, bool back, const std::function<void()>& atEnd) {
  Ask(view, back, false, [atEnd](Outcome outcome) {
    if (outcome == Outcome::AtEnd) atEnd();
  });
}

void CSpaceReader::Ask(QWebEngineView* view, bool back, bool fromPage, const std::function<void(Outcome)>& done) {
  const QString script = QString::fromLatin1(kReadOnScript)
                             .arg(back ? QStringLiteral("true") : QStringLiteral("false"),
                                  fromPage ? QStringLiteral("true") : QStringLiteral("false"));
  QPointer<QWebEngineView> alive(view);
  view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [alive, done](const QVariant& result) {
    if (alive.isNull()) return;
    const QString said = result.toString();
    done(said == QLatin1String("end") ? Outcome::AtEnd
                                       : said == QLatin1String("control") ? Outcome::Control : Outcome::Scrolled);
  });
}

bool CSpaceReader::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pView) {
    // The engine's input widget is a child of the view, made anew now and then.
    if (event->type() == QEvent::ChildAdded) {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType()) child->installEventFilter(this);
    }
    return false;
  }
  if (event->type() == QEvent::KeyPress) return HandleKey(watched, *static_cast<QKeyEvent*>(event));
  if (event->type() == QEvent::KeyRelease && !m_bPassing) return IsReaderSpace(*static_cast<QKeyEvent*>(event));
  return false;
}

// The Space is taken from the engine while the page is asked; a control of the page gets it
// back, pressed and released as the user did.
bool CSpaceReader::HandleKey(QObject* watched, const QKeyEvent& key) {
  if (m_bPassing || !IsReaderSpace(key)) return false;
  const bool back = key.modifiers().testFlag(Qt::ShiftModifier);
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  QPointer<QObject> target(watched);
  QPointer<CSpaceReader> self(this);
  Ask(m_pView, back, true, [self, target, modifiers](Outcome outcome) {
    if (self.isNull()) return;
    if (outcome == Outcome::AtEnd) {
      self->m_atEnd();
    } else if (outcome == Outcome::Control && !target.isNull()) {
      self->m_bPassing = true;
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, modifiers, QStringLiteral(" "));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, modifiers, QStringLiteral(" "));
      QCoreApplication::sendEvent(target, &press);
      QCoreApplication::sendEvent(target, &release);
      self->m_bPassing = false;
    }
  });
  return true;
}
