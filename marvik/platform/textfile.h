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
  // Appends the rest of the file's bytes, unchanged, to `out`; the file must be open.
  bool ReadAll(std::string& out);

 private:
  std::FILE* m_file = nullptr;
  char* m_buffer = nullptr;
  size_t m_capacity = 0;
};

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

// Calls `onLine(const char* line)` for each line of `bytes`, split as ForEachTextLine splits
// them, each line NUL-terminated in place: the byte after it (its LF, or the CR before it)
// becomes a NUL. For a caller that hands every line of a page to a C function without copying.
template <typename OnLine>
void ForEachTextLineInPlace(std::string& bytes, OnLine&& onLine) {
  char* p = bytes.data();
  char* const end = p + bytes.size();
  while (p < end) {
    char* const lf = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    char* stop = lf != nullptr ? lf : end;
    if (lf != nullptr && stop > p && stop[-1] == '\r') --stop;
    *stop = '\0';  // at the end this is the string's own terminator
    onLine(static_cast<const char*>(p));
    p = lf != nullptr ? lf + 1 : end;
  }
}

// Reads the whole file at `path` as raw bytes into `out`, for ForEachTextLineInPlace. False
// when CTextFileReader would not open it (missing, a folder); a read error ends the bytes
// where it happened, as it ends that reader's lines.
bool ReadTextFileBytes(const std::string& path, std::string& out);

// Reads the whole file as raw bytes into `out`; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace marvik
