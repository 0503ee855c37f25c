#include "marvik/shell/browserpage.h"

CBrowserPage::CBrowserPage(QWebEngineProfile* profile, NewWindowHandler newWindow, QObject* parent)
    : QWebEnginePage(profile, parent), m_newWindow(std::move(newWindow)) {}

QWebEnginePage* CBrowserPage::createWindow(WebWindowType) { return m_newWindow ? m_newWindow() : nullptr; }
