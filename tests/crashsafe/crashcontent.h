#pragma once

#include <cstdint>
#include <string>

class CAppSettings;

namespace marvik::crashsafe {

// What the kill test's writer and the test itself agree on: the files the writer rewrites, the
// steps it takes, and the full content each file has after each step.
//
// The writer rewrites three files in turn, round after round; each rewrite is one step of that
// file (a round takes one of data.ini, one of the local copy and several of info.dat). Step s of
//   data.ini  runs one settings setter: setter s mod N of a fixed cycle, with the first or the
//             second of its two values by generation (s div N) mod 2; the file also holds a
//             section of pad keys that no step touches, so that every write is large;
//   the local copy and info.dat downloads the top page (or info.dat) of site s mod 2 into it.
// Step -1 is the state the test seeds before the first writer starts. Before each step the
// writer records its number in the progress file (one 64-bit slot per file), so that after a
// kill the test knows which two contents the file may hold: that of the step begun, or that
// of the step before it when the write was cut short.

enum Kind { kIni = 0, kLocalCopy = 1, kInfo = 2, kKinds = 3 };

inline const char* FileName(int kind) {
  static const char* const names[kKinds] = {"data.ini", "_orvantis_.zel", "info.dat"};
  return names[kind];
}

// The whole of data.ini after step `step` (>= -1), as the setters leave it: CR LF line ends.
std::string IniAfterStep(int64_t step);

// Runs data.ini step `step` (>= 0) through `settings`; the setter's result (0 on success).
int ApplyIniStep(CAppSettings& settings, int64_t step);

// The site (0 or 1) whose page the local copy and info.dat hold after step `step` (>= -1).
inline int SiteOfStep(int64_t step) { return static_cast<int>(step & 1); }

}  // namespace marvik::crashsafe
