#include "marvik/util/downloadname.h"

namespace marvik {

namespace {

// A dot further from the end than this starts no extension worth keeping when a name is cut.
constexpr std::size_t kMaxExtensionBytes = 16;

struct MimeExtension {
  std::string_view type;
  std::string_view extension;
};

// The extension of a name that had to be made up, for the types a site commonly sends.
constexpr MimeExtension kExtensions[] = {
    {"text/html", ".html"},        {"application/xhtml+xml", ".xhtml"}, {"text/plain", ".txt"},
    {"text/css", ".css"},          {"text/csv", ".csv"},                {"text/xml", ".xml"},
    {"application/xml", ".xml"},   {"application/json", ".json"},      {"application/pdf", ".pdf"},
    {"application/zip", ".zip"},   {"application/gzip", ".gz"},         {"image/png", ".png"},
    {"image/jpeg", ".jpg"},        {"image/gif", ".gif"},               {"image/webp", ".webp"},
    {"image/svg+xml", ".svg"},     {"audio/mpeg", ".mp3"},              {"video/mp4", ".mp4"},
};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the UTF-8 sequence at the start of `text` and its length; length 0 when no
// valid sequence starts there (a stray byte, an overlong form, a surrogate, past U+10FFFF).
std::pair<char32_t, std::size_t> DecodeOne(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!IsContinuation(byte)) return {0, 0};
    code = (code << 6) | (byte & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
  return {code, length};
}

// Characters no file name of a download keeps: C0 and C1 controls, DEL, and the marks that turn
// the reading direction ("txt.exe" shown as "exe.txt"). Separators never reach here.
bool IsDropped(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x200E || code == 0x200F ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string_view LastComponent(std::string_view name) {
  const std::size_t separator = name.find_last_of("/\\");
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

std::string WithoutDroppedCharacters(std::string_view text) {
  std::string kept;
  while (!text.empty()) {
    const auto [code, length] = DecodeOne(text);
    if (length == 0) {
      text.remove_prefix(1);
      continue;
    }
    if (!IsDropped(code)) kept.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return kept;
}

bool IsDotOrSpace(char c) { return c == '.' || c == ' '; }

void TrimEnd(std::string& text) {
  while (!text.empty() && IsDotOrSpace(text.back())) text.pop_back();
}

void TrimEnds(std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && IsDotOrSpace(text[start])) ++start;
  text.erase(0, start);
  TrimEnd(text);
}

// `name` cut to `limit` bytes at a character boundary; a short extension stays on.
std::string Shortened(const std::string& name, std::size_t limit) {
  if (name.size() <= limit) return name;
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  std::size_t cut = limit - extension.size();
  while (cut > 0 && IsContinuation(static_cast<unsigned char>(name[cut]))) --cut;
  std::string stem = name.substr(0, cut);
  TrimEnd(stem);
  return stem + extension;
}

std::string ExtensionFor(std::string_view mimeType) {
  std::string type(mimeType.substr(0, mimeType.find(';')));
  for (char& c : type) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const std::size_t first = type.find_first_not_of(" \t");
  const std::size_t last = type.find_last_not_of(" \t");
  type = first == std::string::npos ? std::string() : type.substr(first, last - first + 1);
  for (const MimeExtension& entry : kExtensions) {
    if (entry.type == type) return std::string(entry.extension);
  }
  return std::string();
}

}  // namespace

std::string SafeDownloadName(std::string_view suggested, std::string_view mimeType) {
  std::string name = WithoutDroppedCharacters(LastComponent(suggested));
  TrimEnds(name);
  name = Shortened(name, kMaxDownloadNameBytes);
  return name.empty() ? "download" + ExtensionFor(mimeType) : name;
}

}  // namespace marvik
