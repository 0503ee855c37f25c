#include "marvik/platform/codepage.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace marvik {
namespace {

using SkipLength = size_t (*)(std::string_view rest);

bool IsCp932TrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

size_t Utf8BadLength(std::string_view rest) {
  size_t n = 1;
  while (n < rest.size() && n < 4 && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) ++n;
  return n;
}

// One conversion descriptor per direction and thread, opened on first use: opening one costs
// far more than converting a title, and the tree converts thousands of them.
class CDescriptor final {
 public:
  CDescriptor(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
  ~CDescriptor() {
    if (IsOpen()) ::iconv_close(m_cd);
  }
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;
  bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return m_cd; }

 private:
  iconv_t m_cd;
};

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Runs iconv over the whole input. A sequence that cannot be converted (as long as `skip` says)
// is replaced by `replacement` and the conversion goes on after it.
std::string Convert(const CDescriptor& descriptor, std::string_view in, std::string_view replacement,
                    SkipLength skip) {
  // ASCII is the same in both encodings.
  if (!descriptor.IsOpen() || IsAscii(in)) return std::string(in);
  iconv_t cd = descriptor.Get();
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);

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
  return out;
}

// What every byte and byte pair of code page 932 decodes to, asked of iconv once.
class CCp932Table final {
 public:
  CCp932Table() {
    iconv_t cd = ::iconv_open("UTF-16LE", "CP932");
    for (int b = 0; b < 256; ++b) {
      const char in[1] = {static_cast<char>(b)};
      m_single[b] = IsCp932LeadByte(static_cast<unsigned char>(b)) ? kReplacement : Decode(cd, in, 1);
    }
    for (int lead = 0; lead < 256; ++lead) {
      if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        m_double[Index(lead, trail)] = Decode(cd, in, 2);
      }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
  }

  // Writes at most text.size() units.
  size_t Convert(std::string_view text, char16_t* out) const {
    char16_t* next = out;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b < 0x80) {
        *next++ = b;
      } else if (!IsCp932LeadByte(b)) {
        *next++ = m_single[b];
      } else if (i + 1 < text.size() && IsCp932TrailByte(static_cast<unsigned char>(text[i + 1]))) {
        *next++ = m_double[Index(b, static_cast<unsigned char>(text[++i]))];
      } else {
        *next++ = kReplacement;  // a lead byte without its partner stands alone
      }
    }
    return static_cast<size_t>(next - out);
  }

 private:
  static constexpr char16_t kReplacement = 0xFFFD;
  static size_t Index(int lead, int trail) { return static_cast<size_t>(lead) * 256 + static_cast<size_t>(trail); }

  static char16_t Decode(iconv_t cd, const char* bytes, size_t length) {
    if (cd == reinterpret_cast<iconv_t>(-1)) return kReplacement;
    char* src = const_cast<char*>(bytes);
    unsigned char out[4];
    char* dst = reinterpret_cast<char*>(out);
    size_t srcLeft = length;
    size_t dstLeft = sizeof out;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t rc = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (rc == static_cast<size_t>(-1) || srcLeft != 0 || sizeof out - dstLeft != 2) return kReplacement;
    return static_cast<char16_t>(out[0] | (out[1] << 8));
  }

  char16_t m_single[256] = {};
  std::vector<char16_t> m_double = std::vector<char16_t>(256 * 256, kReplacement);
};

}  // namespace

const CCp932Table& Cp932Table() {
  static const CCp932Table table;
  return table;
}

size_t Cp932ToUtf16(std::string_view cp932, char16_t* out) { return Cp932Table().Convert(cp932, out); }

std::u16string Cp932ToUtf16(std::string_view cp932) {
  std::u16string out(cp932.size(), u'\0');
  out.resize(Cp932ToUtf16(cp932, out.data()));
  return out;
}

// Through the table: the same characters and replacements, without a conversion descriptor.
std::string Cp932ToUtf8(std::string_view cp932) {
  const std::u16string units = Cp932ToUtf16(cp932);
  std::string out;
  out.reserve(units.size() * 3 / 2 + 1);
  for (const char16_t unit : units) {
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
      out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
  }
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  thread_local const CDescriptor descriptor("CP932", "UTF-8");
  return Convert(descriptor, utf8, "?", Utf8BadLength);
}

bool WideToCp932(std::wstring_view wide, std::string& out) {
  bool ascii = true;
  for (const wchar_t c : wide) ascii = ascii && c >= 0 && c < 0x80;
  if (ascii) {
    for (const wchar_t c : wide) out.push_back(static_cast<char>(c));
    return true;
  }
  thread_local const CDescriptor descriptor("CP932", "WCHAR_T");
  if (!descriptor.IsOpen()) return false;
  iconv_t cd = descriptor.Get();
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = reinterpret_cast<char*>(const_cast<wchar_t*>(wide.data()));
  size_t srcLeft = wide.size() * sizeof(wchar_t);
  std::string converted(wide.size() * 2, '\0');  // at most two bytes a character
  char* dst = converted.data();
  size_t dstLeft = converted.size();
  if (::iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) return false;
  out.append(converted.data(), converted.size() - dstLeft);
  return true;
}

}  // namespace marvik
