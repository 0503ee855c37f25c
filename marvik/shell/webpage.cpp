/*
 * Passes each request for a new window to the handler; without one, null refuses it.
 */
#include "marvik/shell/webpage.h"

CWebPage::CWebPage(QWebEngineProfile* profile, NewWindowHandler newWindow, QObject* parent)
    : QWebEnginePage(profile, parent), m_newWindow(std::move(newWindow)) {}

QWebEnginePage* CWebPage::createWindow(WebWindowType) { return m_newWindow ? m_newWindow() : nullptr; }
