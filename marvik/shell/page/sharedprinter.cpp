/*
 * Lends one printer to one view at a time, with m_pPrinting marking the print under way.
 */
#include "marvik/shell/page/sharedprinter.h"

#include <QPrinter>
#include <QWebEngineView>

CSharedPrinter::CSharedPrinter(QObject* parent) : QObject(parent) {}

CSharedPrinter::~CSharedPrinter() = default;

QPrinter& CSharedPrinter::Printer() {
  if (!m_pPrinter) m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *m_pPrinter;
}

bool CSharedPrinter::Print(QWebEngineView* view) {
  if (IsBusy() || view == nullptr) return false;
  m_pPrinting = view;
  // Single-shot, since otherwise each further print of the same view would add another connection.
  connect(view, &QWebEngineView::printFinished, this, [this] { m_pPrinting.clear(); },
          Qt::SingleShotConnection);
  view->print(&Printer());
  return true;
}
