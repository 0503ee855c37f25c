#pragma once

#include <string>

namespace marvik {

// How the core reports to whoever shows it: a message box and the status bar's text.
// Texts are UTF-8. Both calls may come from any thread and return once the text has been
// shown (for a message: once the user has dismissed it).
class INotifier {
 public:
  virtual ~INotifier() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void ShowStatusText(const std::string& text) = 0;
};

// Writes both kinds of text to stderr; the notifier in force until the GUI sets its own.
class CStderrNotifier final : public INotifier {
 public:
  void ShowMessage(const std::string& text) override;
  void ShowStatusText(const std::string& text) override;
};

// The notifier in force. `SetNotifier(nullptr)` goes back to the stderr notifier.
// The caller keeps ownership and keeps the notifier alive while it is set.
void SetNotifier(INotifier* notifier);
INotifier& Notifier();

}  // namespace marvik
