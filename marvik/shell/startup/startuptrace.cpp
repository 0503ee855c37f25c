/*
 * Appends the times of two start-up moments to a file, and schedules nothing when the environment
 * variable is empty or unset.
 */
#include "marvik/shell/startup/startuptrace.h"

#include "marvik/shell/page/browserview.h"

#include <QFile>
#include <QTimer>
#include <ctime>

namespace {

void Note(const QString& path, const char* what) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  QFile file(path);
  if (!file.open(QIODevice::Append | QIODevice::Text)) return;
  // One count in nanoseconds: 12 s and 345 ns give 12000000345.
  file.write(QByteArray(what) + ' ' +
             QByteArray::number(static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec) + '\n');
}

}  // namespace

void TraceStartup(QObject* window, CMarvik_mView* firstTab) {
  const QString path = qEnvironmentVariable("MARVIK_STARTUP_TRACE");
  if (path.isEmpty()) return;
  // The window is on screen once the event loop has run after show().
  QTimer::singleShot(0, window, [path] { Note(path, "shown"); });
  if (firstTab != nullptr) {
    // The flag lives in the lambda's own copy, hence mutable; later loads find it set. A failed
    // first load is noted too.
    QObject::connect(firstTab, &QWebEngineView::loadFinished, window,
                     [path, done = false](bool) mutable {
                       if (done) return;
                       done = true;
                       Note(path, "loaded");
                     });
  }
}
