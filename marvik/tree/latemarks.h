#pragma once

#include "marvik/tree/indextreecontent.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Changes of the read marks that come too late for the worker's build: the build holds the
// marks as they were when it began, so a change made after that (while it built, or while its
// content waited for the UI thread) is applied to its content before the content is shown.
// Changes come from any thread; its own lock.
class CLateMarks final {
 public:
  // The worker begins a build; it ends once the UI thread has taken its content, or is dropped.
  void BeginBuild() { m_bBuilding = true; }
  void EndBuild() { m_bBuilding = false; }
  // The change numbered `number` (CArticleFlagCache::NoteMark) of the marks: kept while a build
  // runs, for ApplyTo.
  void Note(std::uint64_t number, const std::string& url, bool read);
  // Applies the changes kept that the build of `content` did not see to its leaves at their
  // addresses; the groups' counts follow.
  void ApplyTo(CIndexTreeContent& content);

 private:
  struct NotedMark {
    std::uint64_t number;
    std::string url;
    bool read;
  };
  std::atomic<bool> m_bBuilding{false};
  std::mutex m_mutex;
  std::vector<NotedMark> m_marks;  // guarded by m_mutex
};
