/*
 * Converts between bare LF in memory and CR LF on disk: writing passes through ToCrLf into
 * WriteFileAtomically, while the reader opens files in binary mode and strips the line breaks
 * itself.
 */
#include "marvik/platform/textfile.h"

#include "marvik/platform/atomicfile.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace marvik {

std::string ToCrLf(std::string_view bytes) {
  std::string out;
  // Leaves room for about one line break per 16 bytes; text with shorter lines only costs a
  // reallocation.
  out.reserve(bytes.size() + bytes.size() / 16 + 1);
  size_t start = 0;
  while (true) {
    const void* hit = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
    if (hit == nullptr) break;
    const size_t lf = static_cast<size_t>(static_cast<const char*>(hit) - bytes.data());
    // A CR already in front of the LF is copied too, so "a\r\n" comes out as "a\r\r\n".
    out.append(bytes.data() + start, lf - start);
    out.append("\r\n");
    start = lf + 1;
  }
  out.append(bytes.data() + start, bytes.size() - start);
  return out;
}

bool WriteTextFile(const std::string& path, std::string_view bytes) {
  return WriteFileAtomically(path, ToCrLf(bytes));
}

CTextFileReader::CTextFileReader(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {
  // A folder opens for reading here, but the file it stands for cannot be opened at all.
  struct stat st {};
  if (m_file != nullptr && (::fstat(::fileno(m_file), &st) != 0 || S_ISDIR(st.st_mode))) {
    std::fclose(m_file);
    m_file = nullptr;
  }
}

CTextFileReader::~CTextFileReader() {
  if (m_file != nullptr) std::fclose(m_file);
  std::free(m_buffer);
}

size_t CTextFileReader::ReadBlock(char* to, size_t size) { return std::fread(to, 1, size, m_file); }

bool CTextFileReader::ReadLine(std::string& line) {
  if (m_file == nullptr) return false;
  // getline enlarges m_buffer as needed and updates m_capacity, so both carry over to the next
  // call; the destructor frees the buffer.
  const ssize_t n = ::getline(&m_buffer, &m_capacity, m_file);
  if (n <= 0) return false;
  size_t length = static_cast<size_t>(n);
  if (m_buffer[length - 1] == '\n') {
    --length;
    if (length > 0 && m_buffer[length - 1] == '\r') --length;
  }
  line.assign(m_buffer, length);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  out.clear();
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) out.append(chunk, n);
  // fread returns 0 at the end and on an error alike; only ferror tells them apart. After an error
  // `out` holds what was read before it.
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

}  // namespace marvik
