#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The lines of one INI file, held so that setting a value changes nothing else in the file.
//
// Line ends: the bytes are split at each LF and one CR before each LF is dropped, so files with
// LF and with CR LF line ends both read; a last line without LF is a line too. ToBytes() writes
// every line back followed by CR LF, the Windows form of the file: all other bytes of a line are
// kept, only its line end is normalised, and a file without a final line end gets one. A UTF-8
// byte order mark at the start of the file, as editors may put there, is kept in front of the
// file but is not part of its first line.
//
// Lines: one whose first non-blank byte is '[' opens a section, named by the text up to ']' (or
// the end of the line). One whose first non-blank byte is ';' is a comment. Any other line inside
// a section that holds '=' is a key line: the key is the text before the first '=', the value the
// text after it. Names and values are trimmed of spaces, tabs and stray CRs (a file whose line
// ends were doubled to CR CR LF still reads the same words); names compare without regard
// to ASCII letter case; when a section or a key appears twice, the first one counts. Every line
// that is not read (comments, blank lines, lines without '=', lines before the first section) is
// kept as it is. Bytes are never converted: values are code page 932 text as found.
class CIniDocument final {
 public:
  CIniDocument() = default;
  explicit CIniDocument(std::string_view bytes);

  // The trimmed value of `key` in `section`; empty when the section or the key is missing.
  std::string Value(std::string_view section, std::string_view key) const;

  // Sets `key` in `section` to `value`, written verbatim. An existing key line keeps everything
  // before its old value (the key as spelled there, blanks, '=') and gets the new value; a new key
  // goes directly after the last non-blank line of its section; a new section goes at the end.
  // False, and nothing changes, when the line could not read back as this key and value or
  // would change other lines: a CR or LF anywhere, ']' in the section, '=' in the key, or a key
  // that begins with ';' or '['.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);

  // The whole file, every line ended by CR LF.
  std::string ToBytes() const;

 private:
  static constexpr size_t npos = static_cast<size_t>(-1);

  // Index of the first header line of `section`, or npos.
  size_t FindSection(std::string_view section) const;
  // Index of the line after the last line of the section whose header is at `header`.
  size_t SectionEnd(size_t header) const;
  // Index of the first key line for `key` in lines [first, end), or npos.
  size_t FindKey(size_t first, size_t end, std::string_view key) const;

  std::vector<std::string> m_lines;
  bool m_bByteOrderMark = false;
};
