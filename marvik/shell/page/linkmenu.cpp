#include "marvik/shell/page/linkmenu.h"

#include "marvik/res/resourceids.h"
#include "marvik/res/stringtable.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>
#include <functional>

namespace {

QAction* Entry(QMenu* menu, int id, const char* text, std::function<void()> run) {
  auto* action = new QAction(QString::fromUtf8(text), menu);
  action->setObjectName(QString::number(id));
  action->setStatusTip(QString::fromStdString(res::PromptStatusText(id)));
  QObject::connect(action, &QAction::triggered, menu, std::move(run));
  return action;
}

}  // namespace

void AddLinkEntries(QMenu* menu, QWebEngineView* view) {
  const QWebEngineContextMenuRequest* request = view->lastContextMenuRequest();
  if (request == nullptr || !request->linkUrl().isValid()) return;
  const QUrl link = request->linkUrl();
  QWebEnginePage* page = view->page();
  for (const auto action : {QWebEnginePage::OpenLinkInThisWindow, QWebEnginePage::OpenLinkInNewWindow,
                            QWebEnginePage::OpenLinkInNewTab, QWebEnginePage::OpenLinkInNewBackgroundTab,
                            QWebEnginePage::CopyLinkToClipboard}) {
    menu->removeAction(page->action(action));
  }
  QPointer<QWebEngineView> target(view);
  const QList<QAction*> entries = {
      // The engine opens the link itself, with the page as its referrer, in a background tab.
      Entry(menu, res::ID_LINK_NEW_TAB, "リンクを新しいタブで開く(&T)",
            [target] {
              if (target) target->triggerPageAction(QWebEnginePage::OpenLinkInNewBackgroundTab);
            }),
      Entry(menu, res::ID_LINK_COPY, "リンクのアドレスをコピー(&C)",
            [link] { QGuiApplication::clipboard()->setText(link.toString()); }),
      Entry(menu, res::ID_LINK_EXTERNAL, "既定のブラウザで開く(&B)", [link] { QDesktopServices::openUrl(link); }),
  };
  // Only web addresses go to the desktop: a script or file link there could run something.
  const QString scheme = link.scheme();
  entries.last()->setEnabled(scheme == QLatin1String("http") || scheme == QLatin1String("https"));
  QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
  menu->insertActions(first, entries);
  if (first != nullptr) menu->insertSeparator(first);
}
