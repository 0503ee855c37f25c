// The name offered for a download, on any suggested name and content type. The input is the
// name up to the first NUL and the type after it. Whatever comes in, the name must be one plain,
// saveable file name: no separator, no control character, not "." or "..", no leading dot,
// within the length limit, valid UTF-8, and the same name again when offered again.
#include "marvik/util/downloadname.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if ((byte & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

bool HasControl(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view suggested = input.substr(0, nul);
  const std::string_view mimeType = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  const std::string name = marvik::SafeDownloadName(suggested, mimeType);
  Check(!name.empty() && name.size() <= marvik::kMaxDownloadNameBytes);
  Check(name.find_first_of("/\\") == std::string::npos);
  Check(name != "." && name != ".." && name.front() != '.' && name.front() != ' ');
  Check(name.back() != '.' && name.back() != ' ');
  Check(!HasControl(name));
  Check(IsValidUtf8(name));
  Check(marvik::SafeDownloadName(name, mimeType) == name);
  return 0;
}
