#pragma once

#include "marvik/tree/readmarks.h"

class CStateDatabase;

// The tree's read marks kept in the state database.
class CStateReadMarks final : public IReadMarks {
 public:
  explicit CStateReadMarks(CStateDatabase& state) : m_state(state) {}

  bool IsRead(const std::string& url) const override;
  void SetRead(const std::string& url, bool read) override;
  Lookup Snapshot() const override;

 private:
  CStateDatabase& m_state;
};
