// ZelAnalysis on any line. The line lies in a heap block of exactly its length plus the NUL and
// the output in a heap block of exactly 1024 bytes, so AddressSanitizer reports any read past the
// line and any write past the buffer. The result must keep the export's contract and equal what
// the classifier's steps, done plainly one after the other, give.
#include "plainclassifier.h"
#include "sjis.h"
#include "zelanalysis.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr size_t kOutputSize = 1024;

void Check(bool condition) {
  if (!condition) std::abort();
}

// False when `text` holds a single-byte ASCII capital (double-byte characters are left as they
// are by the lower-casing).
bool IsLowerCase(std::string_view text) {
  for (size_t pos = 0; pos < text.size(); pos += marvik::engine::CharLength(text, pos)) {
    if (text[pos] >= 'A' && text[pos] <= 'Z') return false;
  }
  return true;
}

// Characters, not bytes: a "<" byte may be the second byte of a double-byte character.
bool HoldsFullWidthSpace(std::string_view text) { return marvik::engine::Contains(text, marvik::engine::kFullWidthSpace); }
bool HoldsLessThan(std::string_view text) { return marvik::engine::Find(text, '<') != std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The line ends at the first NUL, as the C interface sees it.
  const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t length = nul != nullptr ? static_cast<size_t>(nul - data) : size;
  const auto line = std::make_unique<char[]>(length + 1);
  if (length > 0) std::memcpy(line.get(), data, length);
  line[length] = '\0';
  const auto out = std::make_unique_for_overwrite<char[]>(kOutputSize);
  std::memset(out.get(), 0xCC, kOutputSize);

  const int kind = ZelAnalysis(line.get(), out.get());
  Check(kind >= 0 && kind <= 4);
  const size_t outLength = strnlen(out.get(), kOutputSize);
  Check(outLength < kOutputSize);
  const std::string_view text(out.get(), outLength);
  // The text is always taken from the line, never longer than it.
  Check(outLength <= length);
  switch (static_cast<LineKind>(kind)) {
    case LineKind::None: Check(text.empty()); break;
    case LineKind::Heading: Check(IsLowerCase(text) && !HoldsFullWidthSpace(text)); break;
    case LineKind::Source: break;
    case LineKind::Title:
      Check(!text.empty() && IsLowerCase(text) && !HoldsFullWidthSpace(text) && !HoldsLessThan(text));
      break;
    case LineKind::Url: Check(text.starts_with("http://") && !HoldsLessThan(text)); break;
  }

  const PlainResult plain = PlainClassify(std::string_view(line.get(), length));
  Check(kind == plain.kind && text == plain.text);

  // No state between calls: the same line gives the same answer.
  const auto again = std::make_unique_for_overwrite<char[]>(kOutputSize);
  Check(ZelAnalysis(line.get(), again.get()) == kind);
  Check(std::string_view(again.get()) == text);
  return 0;
}
