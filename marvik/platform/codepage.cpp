#include "marvik/platform/codepage.h"

#include <cerrno>
#include <iconv.h>

namespace marvik {
namespace {

using SkipLength = size_t (*)(std::string_view rest);

bool IsCp932TrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// A lead byte takes its follower along only when that could be a trail byte; otherwise the
// follower (a space, a line break) is a character of its own and must survive.
size_t Cp932BadLength(std::string_view rest) {
  return rest.size() > 1 && IsCp932LeadByte(static_cast<unsigned char>(rest[0])) &&
                 IsCp932TrailByte(static_cast<unsigned char>(rest[1]))
             ? 2
             : 1;
}

size_t Utf8BadLength(std::string_view rest) {
  size_t n = 1;
  while (n < rest.size() && n < 4 && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Runs iconv over the whole input. A sequence that cannot be converted (as long as `skip` says)
// is replaced by `replacement` and the conversion goes on after it.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    SkipLength skip) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);

  std::string out;
  out.reserve(in.size() * 3 / 2 + 4);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char chunk[4096];
  while (srcLeft > 0) {
    char* dst = chunk;
    size_t dstLeft = sizeof chunk;
    const size_t rc = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(chunk, static_cast<size_t>(dst - chunk));
    if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ or EINVAL: replace the offending bytes and start afresh after them.
    out.append(replacement);
    const size_t n = skip(std::string_view(src, srcLeft));
    src += n;
    srcLeft -= n;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  ::iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", Cp932BadLength);
}

std::string Utf8ToCp932(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8, "?", Utf8BadLength);
}

}  // namespace marvik
