#pragma once

// Qt's own texts in the user's language: the standard dialogs (open, save, print), the message
// boxes' buttons and the page's context menu. Installs Qt's catalogs (qtbase, qtwebengine) for
// QLocale(), whose languages the web engine also takes for its own texts, once for each
// application object (which must exist). This Qt has no Japanese web engine catalog, so for
// Japanese the context menu's texts come from a table of the program's own.
void InstallQtTranslations();
