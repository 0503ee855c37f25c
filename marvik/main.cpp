// marvik: the program. With no argument it opens one tab on the start page; each file name or
// http / https address given opens in a tab of its own. A start on a data folder that a running
// program already uses hands its command line to that one and ends.
#include "marvik/platform/datadirectory.h"
#include "marvik/platform/notifier.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/images.h"
#include "marvik/res/resourceids.h"
#include "marvik/res/stringtable.h"
#include "marvik/shell/app/application.h"
#include "marvik/shell/app/browserprofile.h"
#include "marvik/shell/app/singlestart.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>

#include <string>

namespace {

// Refuses a data folder the program must not use (another user's, or none at all) before
// anything reads or writes it: the reason goes to stderr and into a message box.
bool DataDirectoryUsable() {
  const std::string problem = marvik::DataDirectoryProblem();
  if (problem.empty()) return true;
  marvik::Notifier().ShowMessage(problem);  // the stderr notifier: the GUI has none yet
  QMessageBox::critical(nullptr, res::LoadText(res::IDS_APP_NAME), res::Tr(problem));
  return false;
}

// Shows why the command line could not go to the program that has the data folder.
void ReportFailedHandOver(const QString& problem) {
  marvik::Notifier().ShowMessage(problem.toStdString());
  QMessageBox::critical(nullptr, res::LoadText(res::IDS_APP_NAME), problem);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareBrowserEngine();
  QApplication qtApp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("marvik_m"));
  // Desktops match the window with the installed desktop entry and its icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("marvik"));
  QApplication::setWindowIcon(res::ApplicationIcon());
  // The texts are Japanese: use the Japanese UI font the install brings.
  QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 9));
  if (!DataDirectoryUsable()) return 1;
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  // One program at a time on a data folder: decided before anything in it is opened.
  CSingleStart single;
  switch (single.Begin(marvik::DataDirectory(), arguments)) {
    case CSingleStart::Outcome::kHandedOver:
      return 0;
    case CSingleStart::Outcome::kFailed:
      ReportFailedHandOver(single.Problem());
      return 1;
    case CSingleStart::Outcome::kRunHere:
      break;
  }
  // The web engine starts its helper processes when the first profile is made: made before the
  // window, they start up while the window is being built.
  BrowserProfile();

  CMarvik_mApp app;
  // Queued: a message box about a missing file must not run inside the socket's handler.
  QObject::connect(&single.Server(), &CHandOverServer::Received, &app, &CMarvik_mApp::HandleHandOver,
                   Qt::QueuedConnection);
  if (!app.InitInstance(arguments)) return 1;
  return qtApp.exec();
}
