#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "tools/index-site/faultmode.h"

namespace marvik::site {

// The faults switched on, by exact request path. Shared by every connection thread and the
// control requests that change it, so every operation takes the lock.
class CFaultTable final {
 public:
  // Sets the fault of `path`; a mode of Kind::None clears it.
  void Set(const std::string& path, const FaultMode& mode);
  void ClearAll();
  // The fault of `path`, if one is set.
  std::optional<FaultMode> Find(const std::string& path) const;

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, FaultMode> m_faults;
};

}  // namespace marvik::site
