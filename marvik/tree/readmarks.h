#pragma once

#include <functional>
#include <string>

// Where the tree's read marks come from and go to, by the article's address: the tree asks for
// each row's mark, records the user's changes, and has each rebuild on the worker take a
// snapshot of the marks as they are (faster to ask per article than IsRead).
class IReadMarks {
 public:
  using Lookup = std::function<bool(const std::string& url)>;

  virtual ~IReadMarks() = default;
  // Answers at once, on any thread.
  virtual bool IsRead(const std::string& url) const = 0;
  virtual void SetRead(const std::string& url, bool read) = 0;
  // The marks as they are now; the look-up may be used on any thread and outlive this call.
  virtual Lookup Snapshot() const = 0;
};
