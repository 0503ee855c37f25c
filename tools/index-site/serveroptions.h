#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/index-site/faultmode.h"
#include "tools/index-site/sitegenerator.h"

namespace marvik::site {

// The index-site command line, parsed.
struct ServerOptions {
  int port = 0;  // 0: the kernel chooses
  SiteOptions site;
  int delayMs = 0;
  std::string logPath;
  std::string infoStamp = CSiteGenerator::DefaultInfoStamp();  // code page 932
  std::vector<std::pair<std::string, FaultMode>> faults;       // path, mode
  bool bHelp = false;

  // Parses argv[1..argc). Nothing, with `error` set, when an option is unknown or malformed.
  static std::optional<ServerOptions> Parse(int argc, const char* const* argv, std::string& error);
  static const char* Usage();
};

}  // namespace marvik::site
