// marvik: the program. With no argument it opens one tab on the start page; each file name or
// http / https address given opens in a tab of its own.
#include "marvik/platform/datadirectory.h"
#include "marvik/platform/notifier.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/images.h"
#include "marvik/res/resourceids.h"
#include "marvik/res/stringtable.h"
#include "marvik/shell/application.h"
#include "marvik/shell/browserprofile.h"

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
  // The web engine starts its helper processes when the first profile is made: made before the
  // window, they start up while the window is being built.
  BrowserProfile();

  CMarvik_mApp app;
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  if (!app.InitInstance(arguments)) return 1;
  return qtApp.exec();
}
