#include "marvik/shell/app/application.h"

#include "marvik/platform/notifier.h"
#include "marvik/res/resourceids.h"
#include "marvik/shell/app/aboutdlg.h"
#include "marvik/shell/app/commandline.h"
#include "marvik/shell/app/handovermessage.h"
#include "marvik/shell/app/programservices.h"
#include "marvik/shell/app/qttranslations.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/openfiledialog.h"
#include "marvik/shell/session/sessionkeeper.h"
#include "marvik/shell/startup/startuptrace.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <utility>

CMarvik_mApp::CMarvik_mApp() {
  OnCommand(res::ID_APP_ABOUT, [this] { OnAppAbout(); });
  OnCommand(res::ID_FILE_NEW, [this] { NewTab(); });
  OnCommand(res::ID_FILE_OPEN, [this] { OnFileOpen(); });
  OnCommand(res::ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
  for (int i = 0; i < CRecentFileList::kSize; ++i) {
    OnCommand(res::ID_FILE_MRU_FILE1 + i, [this, i] { OnOpenRecentFile(i); });
  }
}

CMarvik_mApp::~CMarvik_mApp() { delete m_pMainWnd.data(); }

CMainFrame* CMarvik_mApp::MainFrame() const { return m_pMainWnd; }

bool CMarvik_mApp::InitInstance(const QStringList& arguments) {
  InstallQtTranslations();
  m_pDocTemplate = std::make_unique<CMultiDocTemplate>(res::IDR_MARVIKTYPE);
  m_pServices = std::make_unique<CProgramServices>();
  m_pMainWnd = new CMainFrame(this, *m_pServices);
  m_pServices->StartSession(m_pMainWnd);
  if (!m_pMainWnd->LoadFrame()) return false;

  if (!OpenCommandLine(arguments)) return false;
  m_pMainWnd->show();
  m_pMainWnd->ReleaseTreeBarAfter(m_pMainWnd->GetActiveView());
  TraceStartup(m_pMainWnd, m_pMainWnd->GetActiveView());
  m_bStarted = true;
  for (const CHandOverMessage& message : std::exchange(m_waitingHandOvers, {})) OpenHandedOver(message);
  return true;
}

void CMarvik_mApp::OpenFrameOn(ITabHost* host, CMarvik_mDoc* document) {
  m_pDocTemplate->CreateNewFrame(host, document);
}

void CMarvik_mApp::NewTab() {
  if (m_pMainWnd) m_pDocTemplate->OpenDocumentFile(m_pMainWnd, QString());
}

// The saved tabs come back first when restoring is on. Each argument opens in a tab of its own;
// the program goes on while at least one tab did.
bool CMarvik_mApp::OpenCommandLine(const QStringList& arguments) {
  // The command line's tabs go after every restored one.
  const auto openTab = [this](const CSavedTab& tab) { return m_pDocTemplate->OpenRestoredTab(m_pMainWnd, tab); };
  const bool restored = m_pServices->SessionKeeper()->Restore(openTab, !arguments.isEmpty());
  if (arguments.isEmpty()) {
    if (!restored) NewTab();
    return m_pMainWnd->MDIGetActive() != nullptr;
  }
  bool opened = restored;
  for (const CCommandLineItem& item : ParseCommandLine(arguments)) {
    opened = (item.isAddress ? OpenAddress(item.text) : OpenDocumentFile(item.text)) || opened;
  }
  return opened;
}

// A tab that goes to `url` in place of its start page.
bool CMarvik_mApp::OpenAddress(const QString& url) {
  CMarvik_mView* view = m_pMainWnd->OpenNewTab();
  if (view == nullptr) return false;
  view->Navigate2(url);
  return true;
}

bool CMarvik_mApp::OpenDocumentFile(const QString& path) {
  const QFileInfo file(path);
  if (!file.isFile()) {
    marvik::Notifier().ShowMessage((path + QStringLiteral("\nファイルが見つかりません。")).toStdString());
    m_recentFiles.Remove(path);
    return false;
  }
  const QString absolute = file.absoluteFilePath();
  if (m_pDocTemplate->OpenDocumentFile(m_pMainWnd, absolute) == nullptr) return false;
  m_recentFiles.Add(absolute);
  return true;
}

void CMarvik_mApp::HandleHandOver(const CHandOverMessage& message) {
  if (!m_bStarted) {
    m_waitingHandOvers.push_back(message);
    return;
  }
  OpenHandedOver(message);
}

// The message comes from outside the program: only http and https addresses open as pages and
// only existing files as documents, as on the command line. The later start made every file's
// path absolute; a relative one would be taken from this program's folder, so it is left out.
void CMarvik_mApp::OpenHandedOver(const CHandOverMessage& message) {
  if (m_pMainWnd == nullptr) return;
  if (message.items.isEmpty()) NewTab();
  for (const CCommandLineItem& item : ParseCommandLine(message.items)) {
    if (item.isAddress) {
      OpenAddress(item.text);
    } else if (QDir::isAbsolutePath(item.text)) {
      OpenDocumentFile(item.text);
    }
  }
  BringToFront(message.activationToken);
}

void CMarvik_mApp::BringToFront(const QString& activationToken) {
  // Wayland lets a window take the focus with the token the desktop gave the later start.
  if (!activationToken.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland")) {
    qputenv("XDG_ACTIVATION_TOKEN", activationToken.toLatin1());
  }
  m_pMainWnd->setWindowState(m_pMainWnd->windowState() & ~Qt::WindowMinimized);
  m_pMainWnd->show();
  m_pMainWnd->raise();
  m_pMainWnd->activateWindow();
}

QPrinter& CMarvik_mApp::Printer() { return m_printer.Printer(); }

void CMarvik_mApp::OnAppAbout() {
  CAboutDlg dialog(m_pMainWnd);
  dialog.exec();
}

// Reached only while no tab is open: a tab's view opens files itself.
void CMarvik_mApp::OnFileOpen() {
  const QString path = AskForFileToOpen(m_pMainWnd);
  if (!path.isEmpty()) OpenDocumentFile(path);
}

// The printer is not changed under a print that is still running.
void CMarvik_mApp::OnFilePrintSetup() {
  if (m_printer.IsBusy()) {
    marvik::Notifier().ShowMessage(CSharedPrinter::kBusyMessage);
    return;
  }
  QPageSetupDialog dialog(&Printer(), m_pMainWnd);
  dialog.exec();
}

void CMarvik_mApp::OnOpenRecentFile(int index) {
  const QStringList files = m_recentFiles.Files();
  if (index < files.size()) OpenDocumentFile(files[index]);
}
