#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/index-site/conditional.h"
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
  ValidatorMode validators = ValidatorMode::kOn;
  std::vector<SiteMonth> changes;  // months changed once per entry before the site opens
  bool bHelp = false;

  // Parses argv[1..argc). Nothing, with `error` set, when an option is unknown or malformed.
  static std::optional<ServerOptions> Parse(int argc, const char* const* argv, std::string& error);
  static const char* Usage();
  // "YYYY-MM" as a month (years 1970 to 9999); false for any other text.
  static bool ParseMonth(std::string_view text, SiteMonth& month);
};

}  // namespace marvik::site
