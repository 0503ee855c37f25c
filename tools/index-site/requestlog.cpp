/*
 * Turns each request into one JSON line and appends it to the open file. Write() builds the
 * complete line through JsonString() before it takes the lock, so threads wait for each other only
 * around the file and their lines do not mix.
 */
#include "tools/index-site/requestlog.h"

namespace marvik::site {
namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0 when the byte there does not start one.
size_t Utf8SequenceLength(const std::string& text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // Bytes 0x80 to 0xC1 are continuation bytes or could only begin an overlong form, and those from
  // 0xF5 up lie beyond Unicode, so neither group starts a sequence. A lead byte of 0xE6 announces
  // 3 bytes.
  const size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

void AppendByteEscape(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

}  // namespace

CRequestLog::~CRequestLog() {
  if (m_pFile != nullptr) std::fclose(m_pFile);
}

bool CRequestLog::Open(const std::string& path) {
  std::lock_guard lock(m_mutex);
  // A second Open() gives up the earlier file first. If the new one then fails, the pointer is
  // null and Write() drops its lines.
  if (m_pFile != nullptr) std::fclose(m_pFile);
  m_pFile = std::fopen(path.c_str(), "w");
  return m_pFile != nullptr;
}

std::string CRequestLog::JsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t length = Utf8SequenceLength(text, i);
      // Just the one bad byte is escaped and the scan resumes right after it, so a valid character
      // that follows still comes out whole.
      if (length == 0) {
        AppendByteEscape(out, c);
        ++i;
      } else {
        out.append(text, i, length);
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          AppendByteEscape(out, c);
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

void CRequestLog::Write(const std::string& method, const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string line = "{\"method\":" + JsonString(method) + ",\"path\":" + JsonString(path) + ",\"headers\":{";
  for (size_t i = 0; i < headers.size(); ++i) {
    if (i > 0) line += ",";
    line += JsonString(headers[i].first) + ":" + JsonString(headers[i].second);
  }
  line += "}}\n";
  std::lock_guard lock(m_mutex);
  if (m_pFile == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), m_pFile);
  std::fflush(m_pFile);
}

}  // namespace marvik::site
