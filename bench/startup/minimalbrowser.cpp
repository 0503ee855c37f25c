// minimal_browser: one QWebEngineView on the page named on the command line and nothing else.
// The start-up benchmark runs it beside marvik as the least a WebEngine window can cost. Like
// marvik it appends "shown NS" and "loaded NS" (CLOCK_MONOTONIC nanoseconds) to the file named
// by MARVIK_STARTUP_TRACE.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

void Note(const QString& path, const char* what) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  QFile file(path);
  if (!file.open(QIODevice::Append | QIODevice::Text)) return;
  file.write(QByteArray(what) + ' ' +
             QByteArray::number(static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec) + '\n');
}

void TraceStartup(QWebEngineView& view) {
  const QString path = qEnvironmentVariable("MARVIK_STARTUP_TRACE");
  if (path.isEmpty()) return;
  // The window is on screen once the event loop has run after show().
  QTimer::singleShot(0, &view, [path] { Note(path, "shown"); });
  QObject::connect(&view, &QWebEngineView::loadFinished, &view, [path, done = false](bool) mutable {
    if (done) return;
    done = true;
    Note(path, "loaded");
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Chromium refuses to run as root with its sandbox on; marvik makes the same choice.
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication app(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 2) {
    std::fputs("usage: minimal_browser URL\n", stderr);
    return 2;
  }

  QWebEngineView view;
  view.resize(1024, 768);
  view.load(QUrl::fromUserInput(arguments.at(1)));
  view.show();
  TraceStartup(view);
  return app.exec();
}
