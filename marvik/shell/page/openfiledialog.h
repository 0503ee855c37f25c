#pragma once

#include <QString>

class QWidget;

// Asks for a file to open, with the HTML files and all files as the two filters; an empty
// text when the user cancels.
QString AskForFileToOpen(QWidget* parent);
