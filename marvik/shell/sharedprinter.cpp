/*
 * Runs one print job at a time on a single reused printer.
 */
#include "marvik/shell/sharedprinter.h"

#include <QPrinter>
#include <QWebEngineView>

CSharedPrinter::CSharedPrinter(QObject* parent)
    : QObject(parent), m_pPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

CSharedPrinter::~CSharedPrinter() = default;

bool CSharedPrinter::Print(QWebEngineView* view) {
  if (IsBusy() || view == nullptr) return false;
  m_pPrinting = view;
  // Printing finishes asynchronously, so the view stays noted until then; single-shot keeps
  // repeated prints from stacking handlers.
  connect(view, &QWebEngineView::printFinished, this, [this] { m_pPrinting.clear(); },
          Qt::SingleShotConnection);
  view->print(m_pPrinter.get());
  return true;
}
