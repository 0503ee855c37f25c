/*
 * Parses INI text into a list of raw lines and answers lookups by scanning that list anew, so no
 * index can fall out of step after an edit. Reading and setting a value share one path:
 * FindSection gives the header, SectionEnd bounds the section, FindKey searches between them, and
 * SplitKeyLine tells where the value starts. ToBytes joins the lines again.
 */
#include "marvik/settings/inidocument.h"

#include "marvik/platform/textfile.h"

#include <optional>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters fold: the other bytes of a code page 932 name compare exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The section name when `line` is a section line.
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view text = Trim(line);
  if (text.empty() || text.front() != '[') return std::nullopt;
  const std::string_view inside = text.substr(1);
  // Without ']' find gives npos, and substr then takes the rest of the line: "[ Main ] x" and
  // "[Main" both name "Main".
  return Trim(inside.substr(0, inside.find(']')));
}

// A key line split into its trimmed key and the offset where its trimmed value starts.
struct KeyLine {
  std::string_view key;
  size_t valueStart = 0;
};

std::optional<KeyLine> SplitKeyLine(std::string_view line) {
  const std::string_view text = Trim(line);
  if (text.empty() || text.front() == ';' || text.front() == '[') return std::nullopt;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // The offset counts in the untrimmed line, so a caller can cut the stored line there. In "a = 1"
  // the '=' is at 2 and the value at 4; in "a=" it is 2, the length of the line.
  size_t valueStart = equals + 1;
  while (valueStart < line.size() && IsBlank(line[valueStart])) ++valueStart;
  return KeyLine{Trim(line.substr(0, equals)), valueStart};
}

// True when a section, key and value can be one key line that reads back as them.
bool CanStore(std::string_view section, std::string_view key, std::string_view value) {
  const auto hasLineBreak = [](std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; };
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
  if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos) return false;
  const std::string_view name = Trim(key);
  // An empty name passes because "=x" splits into an empty key and is found again under it.
  return name.empty() || (name.front() != ';' && name.front() != '[');
}

}  // namespace

CIniDocument::CIniDocument(std::string_view bytes) {
  // The mark has to go before the split: left in place, it would hide the '[' of a header on the
  // first line.
  if (bytes.starts_with(kByteOrderMark)) {
    m_bByteOrderMark = true;
    bytes.remove_prefix(kByteOrderMark.size());
  }
  marvik::ForEachTextLine(bytes, [this](std::string_view line) { m_lines.emplace_back(line); });
}

std::string CIniDocument::Value(std::string_view section, std::string_view key) const {
  const size_t header = FindSection(section);
  if (header == npos) return {};
  const size_t line = FindKey(header + 1, SectionEnd(header), key);
  if (line == npos) return {};
  const std::string_view text = m_lines[line];
  // FindKey returns only lines that SplitKeyLine accepts, so the result can be dereferenced
  // unchecked. The value is copied because `text` views a line that a later SetValue may change.
  return std::string(Trim(text.substr(SplitKeyLine(text)->valueStart)));
}

bool CIniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  if (!CanStore(section, key, value)) return false;
  std::string keyLine = std::string(key) + "=" + std::string(value);
  const size_t header = FindSection(section);
  if (header == npos) {
    m_lines.push_back("[" + std::string(section) + "]");
    m_lines.push_back(std::move(keyLine));
    return true;
  }
  const size_t end = SectionEnd(header);
  const size_t line = FindKey(header + 1, end, key);
  if (line != npos) {
    std::string& text = m_lines[line];
    // Cuts off the old value together with any blanks after it: "Key = old" keeps its first 6
    // bytes, so setting "new" gives "Key = new".
    text.resize(SplitKeyLine(text)->valueStart);
    text.append(value);
    return true;
  }
  // Blank lines that close the section stay between the new key and the next section.
  size_t insertAt = end;
  while (insertAt > header + 1 && Trim(m_lines[insertAt - 1]).empty()) --insertAt;
  // With a header at 0, a key at 1, a blank line at 2 and the next header at 3, the new key goes
  // in at 2. Later lines move down by one, so indexes found earlier no longer hold.
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(keyLine));
  return true;
}

std::string CIniDocument::ToBytes() const {
  std::string bytes(m_bByteOrderMark ? kByteOrderMark : std::string_view());
  for (const std::string& line : m_lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

size_t CIniDocument::FindSection(std::string_view section) const {
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const auto name = SectionName(m_lines[i]);
    if (name && EqualsIgnoringCase(*name, section)) return i;
  }
  return npos;
}

// For the last section the result is m_lines.size(), and for an empty one header + 1, which gives
// FindKey an empty range.
size_t CIniDocument::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < m_lines.size() && !SectionName(m_lines[i])) ++i;
  return i;
}

size_t CIniDocument::FindKey(size_t first, size_t end, std::string_view key) const {
  for (size_t i = first; i < end; ++i) {
    const auto keyLine = SplitKeyLine(m_lines[i]);
    if (keyLine && EqualsIgnoringCase(keyLine->key, key)) return i;
  }
  return npos;
}
