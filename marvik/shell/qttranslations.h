#pragma once

// Qt's own texts in the user's language: the standard dialogs (open, save, print), the message
// boxes' buttons and the page's context menu. Installs, once per process, Qt's catalogs
// (qtbase, qtwebengine) for QLocale(), the locale the web engine also takes for its own texts.
// Japanese has no web engine catalog in this Qt, so the context menu's texts come from a
// table of the program's own then. Needs the application object.
void InstallQtTranslations();
