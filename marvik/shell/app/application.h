#pragma once

#include "marvik/shell/app/doctemplate.h"
#include "marvik/shell/app/handovermessage.h"
#include "marvik/shell/app/recentfilelist.h"
#include "marvik/shell/frame/commandtarget.h"
#include "marvik/shell/frame/frameowner.h"
#include "marvik/shell/page/sharedprinter.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class CMainFrame;
class CProgramServices;
class QPrinter;

// Starts and ends the program: registers the tab's document type, makes the program's services
// and the main frame that borrows them, carries out the command line and offers NewTab to the
// rest of the program. It handles the application-level commands: about, new tab, open file,
// print setup and the recent files.
class CMarvik_mApp final : public QObject, public CCommandTarget, public IFrameOwner {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CMarvik_mApp)

 public:
  CMarvik_mApp();
  ~CMarvik_mApp() override;

  // Creates the main frame and carries out the command line (`arguments` without the program
  // name: none opens one tab; each http or https address and each file opens in a tab of its
  // own). False when the program should end at once (the main frame could not be created, or
  // nothing given could be opened: a missing file says so first).
  bool InitInstance(const QStringList& arguments);
  // Opens a new, empty tab; it becomes the active one.
  void NewTab() override;

  CMainFrame* MainFrame() const;
  CMultiDocTemplate& DocTemplate() { return *m_pDocTemplate; }
  CRecentFileList& RecentFiles() { return m_recentFiles; }
  // The printer that print setup configures and every tab prints on.
  QPrinter& Printer();
  CSharedPrinter& SharedPrinter() override { return m_printer; }
  // What else the main frame asks of the application.
  void OpenFrameOn(ITabHost* host, CMarvik_mDoc* document) override;
  QStringList RecentFileNames() const override { return m_recentFiles.Files(); }
  CCommandTarget* CommandTarget() override { return this; }

  // Opens the file at `path` as a tab and enters it in the recent files; false (with a
  // message) when the file does not exist.
  bool OpenDocumentFile(const QString& path);

  // The command line of a later start on the same data folder: each address and each file in a
  // tab of its own, as at start (a file only by its absolute path), one new tab when it gave
  // none; then the window comes to the front. Before InitInstance has opened the first tabs the
  // message waits for it.
  void HandleHandOver(const CHandOverMessage& message);

 private:
  bool OpenCommandLine(const QStringList& arguments);
  bool OpenAddress(const QString& url);
  void OnAppAbout();
  void OnFileOpen();
  void OnFilePrintSetup();
  void OnOpenRecentFile(int index);
  void OpenHandedOver(const CHandOverMessage& message);
  void BringToFront(const QString& activationToken);

  std::unique_ptr<CMultiDocTemplate> m_pDocTemplate;
  std::unique_ptr<CProgramServices> m_pServices;  // made before the main frame, ended by it
  QPointer<CMainFrame> m_pMainWnd;
  CRecentFileList m_recentFiles;
  CSharedPrinter m_printer;
  bool m_bStarted = false;  // InitInstance has opened the first tabs
  std::vector<CHandOverMessage> m_waitingHandOvers;
};
