/*
 * Drives data.ini for the kill test from one fixed table of setter calls, which yields both the
 * writes and the bytes expected from them. ApplyIniStep picks a table entry and one of its two
 * values from the step number and runs the setter. IniAfterStep works out the whole file for that
 * step without calling a setter. The two agree only while GenerationAfter matches the step
 * arithmetic in ApplyIniStep and the stored words match what the setters write.
 */
#include "tests/crashsafe/crashcontent.h"

#include "marvik/settings/appsettings.h"

#include <cstdio>
#include <vector>

namespace marvik::crashsafe {
namespace {

// One setter of the cycle: where it writes, the word it stores for each generation, and how
// the writer calls it for a generation.
struct CycleEntry {
  const char* section;
  const char* key;
  // The exact bytes expected after the equals sign. Setters that take a number are not given this
  // text: SetTreeView(1) has to produce the word Source by itself.
  std::string stored[2];
  int (*apply)(CAppSettings& settings, const CycleEntry& entry, int generation);
};

int ApplyString(CAppSettings& settings, const CycleEntry& entry, int generation,
                int (CAppSettings::*setter)(const std::string&)) {
  return (settings.*setter)(entry.stored[generation]);
}

constexpr const char* kPadSection = "Pad";
// Must stay above 600, since the cycle rewrites Key0600 and IniAfterStep lists only keys below
// this count. The other 1199 lines take 77 bytes each, about 92 KB in all.
constexpr int kPadKeys = 1200;

std::string PadKey(int i) {
  char key[16];
  std::snprintf(key, sizeof key, "Key%04d", i);
  return key;
}

// An entry's position decides which steps run it. Its two words must differ: the first run puts
// generation 0 over the seeded generation 1 and each later run flips it, so neighbouring steps
// give different files.
const std::vector<CycleEntry>& Cycle() {
  static const std::vector<CycleEntry> cycle = {
      {"Main", "ZelURL", {"http://127.0.0.1:8080/orvantis/", "http://index.example/mirror/orvantis/"},
       [](CAppSettings& s, const CycleEntry& e, int g) { return ApplyString(s, e, g, &CAppSettings::SetZelURL); }},
      {"Tree", "TreeView", {"Date", "Source"}, [](CAppSettings& s, const CycleEntry&, int g) { return s.SetTreeView(g); }},
      {kPadSection, "Key0600", {std::string(4000, 'x'), "short"},
       [](CAppSettings& s, const CycleEntry& e, int g) { return s.WriteString(e.section, e.key, e.stored[g]); }},
      {"Headline", "ID", {"2026/12/01 marvik 1.10", "2026/12/24 \x83\x7d\x81\x5b\x83\x54 \x8d\x58\x90\x56"},
       [](CAppSettings& s, const CycleEntry& e, int g) { return ApplyString(s, e, g, &CAppSettings::SetHeadlineID); }},
      {"Web", "UserAgent", {std::string(40, 'M') + " Mozilla/5.0 (X11; Linux x86_64) " + std::string(120, 'a'), "Marvik/1.0"},
       [](CAppSettings& s, const CycleEntry& e, int g) { return ApplyString(s, e, g, &CAppSettings::SetUserAgent); }},
      {"Main", "home", {"IE_Setting", "Original_Setting"},
       [](CAppSettings& s, const CycleEntry&, int g) { return s.SetHomeMode(g); }},
      {"Tree", "DateFormat", {"%Y/%m/%d", "%m\x8c\x8e%d\x93\xfa"},
       [](CAppSettings& s, const CycleEntry& e, int g) { return ApplyString(s, e, g, &CAppSettings::SetDateFormat); }},
      {"Headline", "AutoCheck", {"enable", "disable"},
       [](CAppSettings& s, const CycleEntry&, int g) { return s.SetAutoCheck(g == 0 ? 1 : 0); }},
      {"Web", "UserAgent-mode", {"Auto", "Munual"},
       [](CAppSettings& s, const CycleEntry&, int g) { return s.SetRefererMode(g); }},
      {"Main", "HomeURL", {"http://127.0.0.1:8080/start.html", ""},
       [](CAppSettings& s, const CycleEntry& e, int g) { return ApplyString(s, e, g, &CAppSettings::SetHomeURL); }},
      {"Tree", "OpenMode", {"Selected", "DoubleClick"},
       [](CAppSettings& s, const CycleEntry&, int g) { return s.SetOpenMode(g); }},
      {"Headline", "Main", {"http://127.0.0.1:8080/info.dat", "http://index.example/info.dat"},
       [](CAppSettings& s, const CycleEntry& e, int g) { return ApplyString(s, e, g, &CAppSettings::SetHeadlineURL); }},
      {"Web", "Referer", {"http://127.0.0.1:8080/", "http://referer.example/a/very/long/path/" + std::string(150, 'r')},
       [](CAppSettings& s, const CycleEntry& e, int g) { return ApplyString(s, e, g, &CAppSettings::SetReferer); }},
  };
  return cycle;
}

// The generation that entry `index` of the cycle holds after step `step` (>= -1): that of the
// last step at or before `step` that ran it. The seeded file holds generation 1 everywhere.
int GenerationAfter(int64_t step, size_t index) {
  // Signed on purpose: step may be -1, and step - k may be negative, which unsigned arithmetic
  // would wrap.
  const auto n = static_cast<int64_t>(Cycle().size());
  const auto k = static_cast<int64_t>(index);
  // Steps since this entry last ran; the second mod lifts a negative remainder into 0..n-1. With
  // 13 entries, step 14 and index 3 give back 11, last 3, generation 0. Step 5 and index 7 turn -2
  // into 11, so last is -6 and the seeded value still stands.
  const int64_t back = ((step - k) % n + n) % n;
  const int64_t last = step - back;
  return last < 0 ? 1 : static_cast<int>((last / n) % 2);
}

const CycleEntry* FindEntry(const std::string& section, const std::string& key, size_t& index) {
  for (index = 0; index < Cycle().size(); ++index) {
    if (section == Cycle()[index].section && key == Cycle()[index].key) return &Cycle()[index];
  }
  return nullptr;
}

}  // namespace

std::string IniAfterStep(int64_t step) {
  // The sections and keys in file order; the pad keys come after the settings.
  static const std::vector<std::pair<std::string, std::vector<std::string>>> layout = [] {
    std::vector<std::pair<std::string, std::vector<std::string>>> sections = {
        {"Main", {"ZelURL", "HomeURL", "home"}},
        {"Tree", {"TreeView", "OpenMode", "DateFormat"}},
        {"Headline", {"Main", "ID", "AutoCheck"}},
        {"Web", {"UserAgent", "Referer", "UserAgent-mode"}},
        {kPadSection, {}},
    };
    for (int i = 0; i < kPadKeys; ++i) sections.back().second.push_back(PadKey(i));
    return sections;
  }();
  std::string bytes;
  for (const auto& [section, keys] : layout) {
    bytes += "[" + section + "]\r\n";
    for (const std::string& key : keys) {
      size_t index = 0;
      bytes += key + "=";
      // The cycle is asked first, so Key0600 gets its current value while the other pad keys get
      // the fixed text.
      if (const CycleEntry* entry = FindEntry(section, key, index)) {
        bytes += entry->stored[GenerationAfter(step, index)];
      } else {
        bytes += "value of pad key " + key + ", which the program does not know and keeps";
      }
      bytes += "\r\n";
    }
  }
  return bytes;
}

int ApplyIniStep(CAppSettings& settings, int64_t step) {
  const auto n = static_cast<int64_t>(Cycle().size());
  // A negative step would index outside the table. Step 14 runs entry 1, TreeView, with generation
  // 1.
  const CycleEntry& entry = Cycle()[static_cast<size_t>(step % n)];
  return entry.apply(settings, entry, static_cast<int>((step / n) % 2));
}

}  // namespace marvik::crashsafe
