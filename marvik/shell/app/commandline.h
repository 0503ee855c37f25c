#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One argument of the command line as the program opens it: a web address (http or https with a
// host) opens in a tab as an address; anything else is a file, a file: URL given as its local
// path.
struct CCommandLineItem {
  bool isAddress = false;
  QString text;  // the address as given, or the file's path

  friend bool operator==(const CCommandLineItem&, const CCommandLineItem&) = default;
};

// The items of `arguments` (without the program name), in their order.
std::vector<CCommandLineItem> ParseCommandLine(const QStringList& arguments);
