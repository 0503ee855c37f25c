#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QPrinter;
class QWebEngineView;

// The one printer of the program: print setup configures it and every tab prints on it. The
// browser engine prints in the background and holds the printer until it reports the end, so a
// print runs only while no other does, and the printer lives as long as this object.
class CSharedPrinter final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CSharedPrinter)

 public:
  // What the user is told when a print or the print setup is asked for while a print runs.
  static constexpr const char* kBusyMessage = "印刷中です。\n前の印刷が終わってから、もう一度お試しください。";

  explicit CSharedPrinter(QObject* parent = nullptr);
  ~CSharedPrinter() override;

  // Made on first use: making it loads the print system (and may ask it for its printers),
  // which the start of the program does not need.
  QPrinter& Printer();
  // True from Print until the view reports the end of that print (or is gone).
  bool IsBusy() const { return !m_pPrinting.isNull(); }
  // Starts printing `view`'s page on the printer; false, with nothing started, while busy.
  bool Print(QWebEngineView* view);

 private:
  std::unique_ptr<QPrinter> m_pPrinter;
  QPointer<QWebEngineView> m_pPrinting;
};
