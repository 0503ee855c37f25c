#pragma once

class CMarvik_mView;
class QObject;

// When MARVIK_STARTUP_TRACE names a file, appends "shown NS" once the main window is on
// screen and "loaded NS" once the first tab's page has loaded, NS being the monotonic clock
// in nanoseconds (the start-up benchmark compares it with the moment it started the program).
// `window` is the main window, just shown; `firstTab` its active tab, or null.
void TraceStartup(QObject* window, CMarvik_mView* firstTab);
