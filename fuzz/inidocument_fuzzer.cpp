// The data.ini document on any file content, in memory. The input is the file up to its last LF
// and, after it, "section\x01key\x01value" to set. Setting a key must make it read back trimmed,
// leave every other key of the file as it was, and the written bytes must read back to the same
// values and write out the same again.
#include "marvik/settings/inidocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string Without(std::string_view text, std::string_view bytes) {
  std::string out;
  for (const char c : text) {
    if (bytes.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

// Names as a caller passes them: trimmed, no line break, no "]" in a section name, no "=" in a
// key, and a key that does not look like a comment or a section line.
std::string SectionName(std::string_view text) { return std::string(Trim(Without(text, "\r\n]"))); }

std::string KeyName(std::string_view text) {
  std::string key(Trim(Without(text, "\r\n=")));
  if (!key.empty() && (key[0] == ';' || key[0] == '[')) key.insert(0, "k");
  return key;
}

// Every section and key name the file spells, paired, a few dozen at most.
std::vector<std::pair<std::string, std::string>> NamesIn(std::string_view bytes) {
  std::vector<std::string> sections, keys;
  while (!bytes.empty()) {
    const size_t lf = bytes.find('\n');
    const std::string_view line = Trim(bytes.substr(0, lf));
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    if (line.starts_with('[')) {
      if (sections.size() < 8) sections.emplace_back(Trim(line.substr(1, line.find(']') - 1)));
    } else if (const size_t equals = line.find('='); equals != std::string_view::npos && keys.size() < 16) {
      keys.emplace_back(Trim(line.substr(0, equals)));
    }
  }
  std::vector<std::pair<std::string, std::string>> names;
  for (const std::string& section : sections) {
    for (const std::string& key : keys) names.emplace_back(section, key);
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lastLf = input.rfind('\n');
  const std::string_view file = lastLf == std::string_view::npos ? std::string_view() : input.substr(0, lastLf + 1);
  std::string_view request = input.substr(file.size());
  const auto next = [&request] {
    const size_t end = request.find('\x01');
    const std::string_view part = request.substr(0, end);
    request.remove_prefix(end == std::string_view::npos ? request.size() : end + 1);
    return part;
  };
  const std::string section = SectionName(next());
  const std::string key = KeyName(next());
  const std::string value = Without(request, "\r\n");

  const CIniDocument original(file);
  CIniDocument document(file);
  const auto names = NamesIn(file);
  std::vector<std::string> before;
  for (const auto& [s, k] : names) before.push_back(original.Value(s, k));

  document.SetValue(section, key, value);
  Check(document.Value(section, key) == Trim(value));
  const std::string bytes = document.ToBytes();
  const CIniDocument reread(bytes);
  Check(reread.Value(section, key) == Trim(value));
  Check(reread.ToBytes() == bytes);
  const CIniDocument unchanged(original.ToBytes());
  for (size_t i = 0; i < names.size(); ++i) {
    const auto& [s, k] = names[i];
    Check(unchanged.Value(s, k) == before[i]);
    const bool isSet = EqualsIgnoringCase(s, section) && EqualsIgnoringCase(k, key);
    const std::string expected = isSet ? std::string(Trim(value)) : before[i];
    Check(document.Value(s, k) == expected);
    Check(reread.Value(s, k) == expected);
  }
  return 0;
}
