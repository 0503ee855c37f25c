#pragma once

#include "marvik/platform/notifier.h"

#include <functional>

class QWidget;

// Shows the core's messages as message boxes and its status texts in the main frame's status
// bar. A call from a worker thread is carried out on the UI thread while the worker waits.
class CGuiNotifier final : public marvik::INotifier {
 public:
  using StatusSink = std::function<void(const std::string& text)>;
  CGuiNotifier(QWidget* owner, StatusSink status);

  void ShowMessage(const std::string& text) override;
  void ShowStatusText(const std::string& text) override;

 private:
  QWidget* m_pOwner;
  StatusSink m_status;
};
