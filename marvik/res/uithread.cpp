#include "marvik/res/uithread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace res {

// The application object lives as long as the event loop that serves these calls, so the call
// never names an object that another thread may be destroying.
void RunOnUiThread(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) {
    work();
  } else {
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
  }
}

void PostToUiThread(QPointer<QObject> context, std::function<void()> work) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [context = std::move(context), work = std::move(work)] {
        if (context) work();
      },
      Qt::QueuedConnection);
}

}  // namespace res
