/*
 * Hands the engine's window requests to the handler given at construction; with an empty handler,
 * null refuses the window.
 */
#include "marvik/shell/browserpage.h"

CBrowserPage::CBrowserPage(QWebEngineProfile* profile, NewWindowHandler newWindow, QObject* parent)
    : QWebEnginePage(profile, parent), m_newWindow(std::move(newWindow)) {}

QWebEnginePage* CBrowserPage::createWindow(WebWindowType type) { return m_newWindow ? m_newWindow(type) : nullptr; }
