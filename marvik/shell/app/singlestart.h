#pragma once

#include "marvik/platform/folderlock.h"
#include "marvik/shell/app/handoverserver.h"

#include <QString>
#include <QStringList>
#include <string>

// Keeps one program at a time on a data folder, as a start must decide before it opens
// anything there. The first start locks the folder and listens for later ones; a later start
// hands its command line to that one, which opens it in tabs, and ends.
class CSingleStart final {
 public:
  // How long a later start keeps trying while the folder is held but its holder does not answer
  // (it is still starting, or it hangs).
  static constexpr int kWaitMs = 8000;

  enum class Outcome {
    kRunHere,     // this start holds the folder (or the folder cannot be locked at all, which
                  // was said on stderr): it goes on
    kHandedOver,  // the running program took the command line: this start ends
    kFailed,      // the command line could not be handed over: Problem() says why
  };

  // `arguments` without the program name; files in them are taken from the working folder.
  Outcome Begin(const std::string& folder, const QStringList& arguments);
  // The listener of the start that runs here (its Received signal carries the later starts).
  CHandOverServer& Server() { return m_server; }
  // Why Begin gave kFailed, for the user (Japanese).
  const QString& Problem() const { return m_strProblem; }

 private:
  Outcome RunHere(const std::string& folder);

  marvik::CFolderLock m_lock;
  CHandOverServer m_server;
  QString m_strProblem;
};
