#pragma once

#include <QByteArray>
#include <QString>
#include <deque>
#include <optional>

// The tabs closed during this run, most recent last, so that one can be opened again with its
// back and forward history. Only the last kCapacity are kept.
class CClosedTabs final {
 public:
  static constexpr std::size_t kCapacity = 20;

  struct Entry {
    QString linkTitle;   // the title of the link that opened the page, if any
    QByteArray history;  // the tab's history, as the engine writes it to a data stream
  };

  void Remember(Entry entry);
  // The most recently closed tab, removed from the list; none when the list is empty.
  std::optional<Entry> TakeLast();
  bool IsEmpty() const { return m_entries.empty(); }
  std::size_t Size() const { return m_entries.size(); }

 private:
  std::deque<Entry> m_entries;
};
