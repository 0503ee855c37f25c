/*
 * Queues read-mark changes made during a worker build and replays them, in the order noted, on the
 * finished content.
 */
#include "marvik/tree/latemarks.h"

void CLateMarks::Note(std::uint64_t number, const std::string& url, bool read) {
  if (!m_bBuilding) return;
  std::lock_guard lock(m_mutex);
  m_marks.push_back({number, url, read});
}

void CLateMarks::ApplyTo(CIndexTreeContent& content) {
  std::vector<NotedMark> marks;
  {
    std::lock_guard lock(m_mutex);
    marks.swap(m_marks);
  }
  bool changed = false;
  for (const NotedMark& mark : marks) {
    // The build already saw marks numbered up to marksTaken: at 7, change 7 is skipped and 8
    // applied.
    if (mark.number <= content.marksTaken) continue;
    content.ForEachLeafAt(mark.url, [&](int leaf) {
      if (content.nodes[leaf].read == mark.read) return;
      content.nodes[leaf].read = mark.read;
      changed = true;
    });
  }
  if (changed) content.CountUnread();
}
