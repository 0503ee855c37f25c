#pragma once

class QString;
class QWebEngineProfile;

// The browser engine's settings for the whole program: one persistent profile whose cookies,
// cache and storage live in the data folder. Created on first use, it lives as long as the
// application object.
QWebEngineProfile* BrowserProfile();

// Makes `userAgent` the User-Agent of every page of the profile (their requests of every kind
// and navigator.userAgent), at once for pages already open; an empty one gives back the
// engine's own.
void SetConfiguredUserAgent(const QString& userAgent);

// Chromium refuses to start as the super-user with its sandbox on; only then is it switched
// off. Any other user keeps the sandbox (unless they switched it off in their environment).
// Call before the application object is created.
void PrepareBrowserEngine();
// The same for a process whose effective user id is `effectiveUid`.
void PrepareBrowserEngine(unsigned effectiveUid);
