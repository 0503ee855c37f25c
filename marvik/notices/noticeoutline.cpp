#include "marvik/notices/noticeoutline.h"

#include "marvik/platform/textfile.h"

#include <utility>

CNoticeOutline CNoticeOutline::Parse(std::string_view bytes) {
  CNoticeOutline outline;
  // Split as Read() splits the file, so that both give the same outline.
  marvik::ForEachTextLine(bytes, [&outline](std::string_view line) { outline.AddLine(std::string(line)); });
  return outline;
}

std::optional<CNoticeOutline> CNoticeOutline::Read(const std::string& path) {
  marvik::CTextFileReader file(path);
  if (!file.IsOpen()) return std::nullopt;
  CNoticeOutline outline;
  std::string line;
  while (file.ReadLine(line)) outline.AddLine(std::move(line));
  return outline;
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
  // A file served with CR LF was stored as CR CR LF, and its lines read back with one CR.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (std::optional<Link> link = CutLink(line)) m_links.insert_or_assign(std::move(link->key), std::move(link->url));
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
