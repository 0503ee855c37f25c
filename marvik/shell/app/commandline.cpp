#include "marvik/shell/app/commandline.h"

#include <QUrl>

namespace {

CCommandLineItem Classify(const QString& argument) {
  const QUrl url(argument, QUrl::StrictMode);
  const QString scheme = url.scheme();  // QUrl gives the scheme in lower case
  if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
    return {true, argument};
  }
  // Desktops hand local files over as file: URLs (the desktop entry's %U).
  if (url.isValid() && url.isLocalFile()) return {false, url.toLocalFile()};
  return {false, argument};
}

}  // namespace

std::vector<CCommandLineItem> ParseCommandLine(const QStringList& arguments) {
  std::vector<CCommandLineItem> items;
  items.reserve(static_cast<size_t>(arguments.size()));
  for (const QString& argument : arguments) items.push_back(Classify(argument));
  return items;
}
