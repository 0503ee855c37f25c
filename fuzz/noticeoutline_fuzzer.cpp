// The info.dat outline of any file. The nesting must follow the line forms (a heading at the top
// level, a sub-heading under a heading or at the top, an entry under either or at the top, a
// parent always before its children), no node text or key may keep a "(" or a line break, and the
// outline written back as a file must parse to the same nodes, links and stamp. Parsing the bytes
// in memory must give what reading them from a file gives (the notices window reads the file).
#include "marvik/notices/noticeoutline.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using Kind = CNoticeOutline::NodeKind;

// The input file, unlinked at once and reached through its descriptor.
int g_nFile = -1;
std::string g_strPath;

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SameOutline(const CNoticeOutline& a, const CNoticeOutline& b) {
  if (a.Nodes().size() != b.Nodes().size() || a.Links() != b.Links() || a.Stamp() != b.Stamp()) return false;
  for (size_t i = 0; i < a.Nodes().size(); ++i) {
    const CNoticeOutline::Node& x = a.Nodes()[i];
    const CNoticeOutline::Node& y = b.Nodes()[i];
    if (x.kind != y.kind || x.text != y.text || x.parent != y.parent) return false;
  }
  return true;
}

bool HasCut(std::string_view text) { return text.find_first_of("(\n") != std::string_view::npos; }

char Prefix(Kind kind) {
  switch (kind) {
    case Kind::Heading: return '@';
    case Kind::SubHeading: return '*';
    case Kind::Entry: return '+';
  }
  return '?';
}

// The outline as info.dat lines. Each line ends in CR CR LF, as a file served with CR LF is
// stored, so a CR that ends a text survives the two CRs the reading drops.
std::string Write(const CNoticeOutline& outline) {
  std::string bytes;
  for (const CNoticeOutline::Node& node : outline.Nodes()) {
    bytes += Prefix(node.kind);
    bytes += node.text;
    if (const auto link = outline.Links().find(node.text); link != outline.Links().end()) {
      bytes += '(' + link->second + ')';
    }
    bytes += "\r\r\n";
  }
  if (outline.Stamp()) bytes += *outline.Stamp() + "\r\r\n";
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/marvik-fuzz-XXXXXX";
  g_nFile = ::mkstemp(pattern.data());
  if (g_nFile < 0) {
    std::perror("noticeoutline_fuzzer: mkstemp");
    std::exit(1);
  }
  ::unlink(pattern.c_str());
  g_strPath = "/proc/self/fd/" + std::to_string(g_nFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const CNoticeOutline outline = CNoticeOutline::Parse(bytes);

  Check(::ftruncate(g_nFile, 0) == 0);
  Check(::pwrite(g_nFile, data, size, 0) == static_cast<ssize_t>(size));
  const std::optional<CNoticeOutline> read = CNoticeOutline::Read(g_strPath);
  Check(read.has_value() && SameOutline(*read, outline));

  const auto& nodes = outline.Nodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const CNoticeOutline::Node& node = nodes[i];
    Check(!HasCut(node.text));
    Check(node.parent >= -1 && node.parent < static_cast<int>(i));
    const Kind parent = node.parent < 0 ? Kind::Entry : nodes[static_cast<size_t>(node.parent)].kind;
    switch (node.kind) {
      case Kind::Heading: Check(node.parent == -1); break;
      case Kind::SubHeading: Check(node.parent == -1 || parent == Kind::Heading); break;
      case Kind::Entry: Check(node.parent == -1 || parent != Kind::Entry); break;
    }
  }
  for (const auto& [key, url] : outline.Links()) Check(!HasCut(key) && url.find('\n') == std::string::npos);
  if (outline.Stamp()) {
    const std::string& stamp = *outline.Stamp();
    Check(!stamp.empty() && !HasCut(stamp) && stamp[0] != '@' && stamp[0] != '*' && stamp[0] != '+');
  }

  const CNoticeOutline again = CNoticeOutline::Parse(Write(outline));
  Check(again.Nodes().size() == nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const CNoticeOutline::Node& node = again.Nodes()[i];
    Check(node.kind == nodes[i].kind && node.text == nodes[i].text && node.parent == nodes[i].parent);
    // Links of texts that no node shows (from the stamp line, or lines cut to nothing) are not
    // written back.
    const auto link = outline.Links().find(node.text);
    const auto written = again.Links().find(node.text);
    Check((link == outline.Links().end()) == (written == again.Links().end()));
    if (link != outline.Links().end()) Check(written->second == link->second);
  }
  Check(again.Stamp() == outline.Stamp());
  return 0;
}
