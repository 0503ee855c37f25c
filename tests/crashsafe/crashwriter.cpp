// crashsafe_writer: rewrites data.ini, a local copy and info.dat in a folder, round after round
// (one step of data.ini, one of the local copy, several of info.dat), until it is killed (or
// after one round with --once). The kill test runs it.
//
//   crashsafe_writer DIR PROGRESS SITE0 SITE1 INI_STEP COPY_STEP INFO_STEP FIRST [--once]
//
// DIR ends in "/"; SITE0 and SITE1 are root URLs of two index sites; the steps are those to
// start with (see crashcontent.h); FIRST is the file (0 data.ini, 1 local copy, 2 info.dat) that
// the first round begins with, so that kills soon after the start land in each file's steps. Exit status 0 after --once, 2 for bad arguments, 3 when a
// write fails.
#include "marvik/index/netdownloader.h"
#include "marvik/settings/appsettings.h"
#include "tests/crashsafe/crashcontent.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using namespace marvik::crashsafe;

// Records that step `step` of file `kind` begins. A single pwrite: a kill leaves it whole.
void MarkBegun(int progress, int kind, int64_t step) {
  if (::pwrite(progress, &step, sizeof step, static_cast<off_t>(kind * sizeof step)) != sizeof step) {
    std::exit(3);
  }
}

// info.dat is small and quickly written; more of its steps per round let kills land in them too.
constexpr int kInfoStepsPerRound = 4;

std::string PageUrl(int kind, const std::string& site) {
  return kind == kLocalCopy ? site + "orvantis/" : site + "info.dat";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9 && !(argc == 10 && std::strcmp(argv[9], "--once") == 0)) {
    std::fputs("usage: crashsafe_writer DIR PROGRESS SITE0 SITE1 INI_STEP COPY_STEP INFO_STEP FIRST [--once]\n",
               stderr);
    return 2;
  }
  const std::string dir = argv[1];
  const int progress = ::open(argv[2], O_WRONLY);
  if (progress < 0) return 2;
  const std::string sites[2] = {argv[3], argv[4]};
  int64_t steps[kKinds];
  for (int kind = 0; kind < kKinds; ++kind) steps[kind] = std::strtoll(argv[5 + kind], nullptr, 10);
  const int first = std::atoi(argv[8]);
  const bool once = argc == 10;

  CAppSettings settings(dir + FileName(kIni));
  const auto step = [&](int kind) {
    MarkBegun(progress, kind, steps[kind]);
    if (kind == kIni) {
      if (ApplyIniStep(settings, steps[kind]) != 0) std::exit(3);
    } else {
      const std::string url = PageUrl(kind, sites[SiteOfStep(steps[kind])]);
      if (CNetDownloader().DownloadToFile(url, dir + FileName(kind)) != 1) std::exit(3);
    }
    ++steps[kind];
  };
  do {
    for (int i = 0; i < kKinds; ++i) {
      const int kind = (first + i) % kKinds;
      for (int n = kind == kInfo ? kInfoStepsPerRound : 1; n > 0; --n) step(kind);
    }
  } while (!once);
  return 0;
}
