#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The outline of the notices file, info.dat: its headings ("@"), sub-headings ("*") and entries
// ("+"), the links of their texts and the stamp line. Free of widgets; the notices window builds
// its tree from it.
//
// Each line is read as CTextFileReader reads it (split at LF, one CR before the LF dropped), then
// one more CR at its end is dropped: a file served with CR LF is stored as CR CR LF. The link
// suffix is cut next (see CutLink). What is left decides by its first byte:
//   empty   ignored
//   "@"     a heading at the top level; it becomes the current heading and the current parent
//   "*"     a sub-heading under the current heading; it becomes the current parent
//   "+"     an entry under the current parent
//   other   the stamp: the last such line of the file counts
// Before any heading a sub-heading stands at the top level; before any heading or sub-heading an
// entry does. Bytes are code page 932 as found, never converted; NUL bytes are kept.
//
// Real notices are a few dozen lines. So that a broken or hostile file cannot take the program's
// memory, only its first kMaxFileBytes are read (up to the last line break within them: a line
// cut in two is not read), and the outline ends at kMaxNodes nodes: the line that would add one
// more, and every line after it, is not read. IsTruncated() then tells the reader to say so.
class CNoticeOutline final {
 public:
  static constexpr size_t kMaxFileBytes = 4u * 1024 * 1024;
  static constexpr size_t kMaxNodes = 10000;

  enum class NodeKind { Heading, SubHeading, Entry };

  struct Node {
    NodeKind kind;
    std::string text;  // the line without its first byte and its link suffix
    int parent;        // index of the parent in Nodes(), or -1 at the top level
  };

  // A link cut off a line: the URL and the node text it belongs to.
  struct Link {
    std::string key;
    std::string url;
  };

  CNoticeOutline() = default;

  // The outline of `bytes`, the whole content of an info.dat file.
  static CNoticeOutline Parse(std::string_view bytes);
  // The outline of the file at `path`; nullopt when it cannot be opened.
  static std::optional<CNoticeOutline> Read(const std::string& path);

  // Adds one line of the file, as read without its LF; nothing once the outline is full.
  void AddLine(std::string line);

  // Nodes in file order; a parent always comes before its children.
  const std::vector<Node>& Nodes() const { return m_nodes; }
  // Node text -> URL; a later line with the same text replaced the earlier URL.
  const std::map<std::string, std::string>& Links() const { return m_links; }
  // The last line that is none of the outline's forms, its link cut; nullopt when there is none.
  const std::optional<std::string>& Stamp() const { return m_stamp; }
  // True when the file went beyond one of the bounds and its rest was not read.
  bool IsTruncated() const { return m_bTruncated; }

  // Cuts the link suffix off `line`: from its first "(" on. The URL is the text after the "("
  // less its last byte (the ")" is taken on trust, not checked); the key is the cut line without
  // its first byte. nullopt, with `line` unchanged, when the line holds no "(".
  static std::optional<Link> CutLink(std::string& line);

 private:
  std::vector<Node> m_nodes;
  std::map<std::string, std::string> m_links;
  std::optional<std::string> m_stamp;
  int m_nHeading = -1;  // the current heading, or -1
  int m_nParent = -1;   // the current heading or sub-heading, or -1
  bool m_bTruncated = false;
};
