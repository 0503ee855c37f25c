#include "bench/startup/processtree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace marvik::bench {

namespace {

struct ProcessIds {
  pid_t parent = 0;
  pid_t group = 0;
};

// Parent and group of one process from /proc/PID/stat; false when it is gone. The command name
// sits in parentheses and may itself hold spaces and ")", so the fields are read after the last ")".
bool ReadIds(pid_t pid, ProcessIds& ids) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(file, text)) return false;
  const auto close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(text.substr(close + 1));
  char state = 0;
  fields >> state >> ids.parent >> ids.group;
  return static_cast<bool>(fields);
}

std::map<pid_t, ProcessIds> AllProcesses() {
  std::map<pid_t, ProcessIds> result;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    const pid_t pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
    ProcessIds ids;
    if (ReadIds(pid, ids)) result[pid] = ids;
  }
  return result;
}

// The "Pss:" line of smaps_rollup, in bytes; nothing when the process is gone.
bool ReadPss(pid_t pid, std::uint64_t& bytes) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("Pss:", 0) != 0) continue;
    bytes = std::strtoull(line.c_str() + 4, nullptr, 10) * 1024;  // the kernel writes kB
    return true;
  }
  return false;
}

}  // namespace

std::vector<pid_t> ProcessTree(pid_t root) {
  const std::map<pid_t, ProcessIds> processes = AllProcesses();
  std::set<pid_t> tree;
  if (processes.count(root) != 0) tree.insert(root);
  for (const auto& [pid, ids] : processes) {
    if (ids.group == root) tree.insert(pid);
  }
  // Grows the set until no process has a parent in it; the tree is a few levels deep.
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& [pid, ids] : processes) {
      if (tree.count(ids.parent) != 0 && tree.insert(pid).second) grown = true;
    }
  }
  return {tree.begin(), tree.end()};
}

std::uint64_t SumPss(const std::vector<pid_t>& pids, int& measured) {
  std::uint64_t total = 0;
  measured = 0;
  for (const pid_t pid : pids) {
    std::uint64_t bytes = 0;
    if (!ReadPss(pid, bytes)) continue;
    total += bytes;
    ++measured;
  }
  return total;
}

}  // namespace marvik::bench
