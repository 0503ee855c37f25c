#pragma once

class CMainFrame;

// When MARVIK_STARTUP_TRACE names a file, appends "shown NS" once the main window is on
// screen and "loaded NS" once the first tab's page has loaded, NS being the monotonic clock
// in nanoseconds (the start-up benchmark compares it with the moment it started the program).
void TraceStartup(CMainFrame* frame);
