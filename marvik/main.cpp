// marvik: the program. With no argument it opens one tab on the start page; each file name or
// http / https address given opens in a tab of its own.
#include "marvik/res/images.h"
#include "marvik/shell/application.h"
#include "marvik/shell/browserprofile.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
  PrepareBrowserEngine();
  QApplication qtApp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("marvik_m"));
  // Desktops match the window with the installed desktop entry and its icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("marvik"));
  QApplication::setWindowIcon(res::ApplicationIcon());
  // The texts are Japanese: use the Japanese UI font the install brings.
  QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 9));
  // The web engine starts its helper processes when the first profile is made: made before the
  // window, they start up while the window is being built.
  BrowserProfile();

  CMarvik_mApp app;
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  if (!app.InitInstance(arguments)) return 1;
  return qtApp.exec();
}
