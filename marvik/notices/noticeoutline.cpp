#include "marvik/notices/noticeoutline.h"

#include "marvik/platform/textfile.h"

#include <algorithm>
#include <cstdio>
#include <utility>

CNoticeOutline CNoticeOutline::Parse(std::string_view bytes) {
  CNoticeOutline outline;
  const bool bCut = bytes.size() > kMaxFileBytes;
  if (bCut) {
    bytes = bytes.substr(0, kMaxFileBytes);
    const size_t lastBreak = bytes.rfind('\n');
    bytes = lastBreak == std::string_view::npos ? std::string_view() : bytes.substr(0, lastBreak + 1);
  }
  marvik::ForEachTextLine(bytes, [&outline](std::string_view line) { outline.AddLine(std::string(line)); });
  if (bCut) outline.m_bTruncated = true;
  return outline;
}

std::optional<CNoticeOutline> CNoticeOutline::Read(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  // One byte beyond the bound tells a file of exactly kMaxFileBytes from a longer one.
  std::string bytes;
  char chunk[65536];
  while (bytes.size() <= kMaxFileBytes) {
    const size_t n = std::fread(chunk, 1, std::min(sizeof chunk, kMaxFileBytes + 1 - bytes.size()), file);
    if (n == 0) break;
    bytes.append(chunk, n);
  }
  std::fclose(file);
  return Parse(bytes);
}

std::optional<CNoticeOutline::Link> CNoticeOutline::CutLink(std::string& line) {
  // "(" is never the second byte of a double-byte character, so this finds a real parenthesis.
  const size_t open = line.find('(');
  if (open == std::string::npos) return std::nullopt;
  std::string url = line.substr(open + 1);
  if (!url.empty()) url.pop_back();
  line.erase(open);
  return Link{line.empty() ? std::string() : line.substr(1), std::move(url)};
}

void CNoticeOutline::AddLine(std::string line) {
  if (m_bTruncated) return;
  // A file served with CR LF was stored as CR CR LF, and its lines read back with one CR.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::optional<Link> link = CutLink(line);
  const bool bNode = !line.empty() && (line[0] == '@' || line[0] == '*' || line[0] == '+');
  if (bNode && m_nodes.size() >= kMaxNodes) {
    m_bTruncated = true;
    return;
  }
  if (link) m_links.insert_or_assign(std::move(link->key), std::move(link->url));
  if (line.empty()) return;
  const int index = static_cast<int>(m_nodes.size());
  switch (line[0]) {
    case '@':
      m_nodes.push_back({NodeKind::Heading, line.substr(1), -1});
      m_nHeading = m_nParent = index;
      break;
    case '*':
      m_nodes.push_back({NodeKind::SubHeading, line.substr(1), m_nHeading});
      m_nParent = index;
      break;
    case '+':
      m_nodes.push_back({NodeKind::Entry, line.substr(1), m_nParent});
      break;
    default:
      m_stamp = std::move(line);
      break;
  }
}
