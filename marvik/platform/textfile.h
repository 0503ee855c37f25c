#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace marvik {

// Returns `bytes` with every LF stored as CR LF, the form a Windows text-mode write produces.
// Every byte is kept, NUL bytes included.
std::string ToCrLf(std::string_view bytes);

// Writes `bytes` to `path` in text mode (see ToCrLf), replacing the file atomically.
// Returns false and leaves the old file untouched when the write fails.
bool WriteTextFile(const std::string& path, std::string_view bytes);

// Reads a file line by line in text mode: a CR LF pair reads as LF, a line ends at LF and the
// LF is not part of it, a last line without LF is read as well, and lines have no length limit.
// A lone CR is kept, so a page stored as CR CR LF gives lines that still end in CR. A folder
// is not open, as a missing file is not.
class CTextFileReader final {
 public:
  explicit CTextFileReader(const std::string& path);
  ~CTextFileReader();
  CTextFileReader(const CTextFileReader&) = delete;
  CTextFileReader& operator=(const CTextFileReader&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  // Puts the next line into `line`; false at the end of the file (or when not open).
  bool ReadLine(std::string& line);
  // Calls `onLine(const char* line)` for each of the remaining lines, split as ReadLine splits
  // them, each NUL-terminated in place where its line break was (a NUL in a line thus ends it
  // for `onLine`, as it ends ReadLine's line for a C function). The file is read in blocks that
  // stay in the cache and no line is copied: for a caller that hands every line to C code.
  template <typename OnLine>
  void ForEachLineInPlace(OnLine&& onLine);

 private:
  static constexpr size_t kBlockSize = 65536;
  // Reads up to `size` bytes into `to`; 0 at the end of the file or on a read error.
  size_t ReadBlock(char* to, size_t size);

  std::FILE* m_file = nullptr;
  char* m_buffer = nullptr;
  size_t m_capacity = 0;
};

template <typename OnLine>
void CTextFileReader::ForEachLineInPlace(OnLine&& onLine) {
  if (m_file == nullptr) return;
  std::string block(kBlockSize, '\0');
  size_t kept = 0;  // the start of a line whose end is not read yet, at the block's start
  while (true) {
    if (kept == block.size()) block.resize(block.size() * 2);  // a line longer than the block
    const size_t read = ReadBlock(block.data() + kept, block.size() - kept);
    if (read == 0) break;
    char* p = block.data();
    char* const end = p + kept + read;
    while (char* const lf = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) {
      char* stop = lf;
      if (stop > p && stop[-1] == '\r') --stop;
      *stop = '\0';
      onLine(static_cast<const char*>(p));
      p = lf + 1;
    }
    kept = static_cast<size_t>(end - p);
    std::memmove(block.data(), p, kept);
  }
  // A last line without LF, its CR kept.
  if (kept > 0) {
    block.resize(kept);
    onLine(static_cast<const char*>(block.c_str()));
  }
}

// Calls `onLine(std::string_view)` for each line of `bytes` as CTextFileReader reads a file:
// split at each LF, one CR before the LF dropped; a last line without LF counts (a CR at its end
// kept), an empty rest does not.
template <typename OnLine>
void ForEachTextLine(std::string_view bytes, OnLine&& onLine) {
  while (!bytes.empty()) {
    const size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    if (lf == std::string_view::npos) {
      bytes = {};
    } else {
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      bytes.remove_prefix(lf + 1);
    }
    onLine(line);
  }
}

// Reads the whole file as raw bytes into `out`; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace marvik
