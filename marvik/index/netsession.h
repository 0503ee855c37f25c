#pragma once

#include <string>

// One HTTP session over libcurl: a multi handle for the session and one easy handle for the
// request it opens. The download client builds on it; libcurl types stay inside the .cpp
// files, the handles are opaque here.
class CNetSession {
 public:
  // Options of SetOption.
  static constexpr int kOptionReceiveTimeout = 6;  // milliseconds without data before failing

  CNetSession() = default;
  CNetSession(const CNetSession&) = delete;
  CNetSession& operator=(const CNetSession&) = delete;

  // Sets an option of the open request; returns 1 on success, 0 otherwise.
  virtual int SetOption(int option, long value);
  // The open request's handle (a CURL*), or null.
  virtual void* GetRequestHandle();
  // Closes the request and the session; safe to call more than once.
  virtual void Close();
  // Opens a GET request for `url` in the open session: the URL read as AbsoluteUrl reads it (no
  // scheme: http; not parsable: no request), redirects followed (at most 10), only http and
  // https, the proxy from the environment. `headers` is null or extra request header lines,
  // each "Name: value" followed by CR LF; a line of another form, or a value with a control
  // character, opens no request. Returns the request handle or null.
  virtual void* OpenUrl(const std::string& url, const char* headers);
  // Opens the session with the given User-Agent text. Returns the session handle or null.
  virtual void* Open(const std::string& agent);
  // Closes whatever is still open.
  virtual ~CNetSession();

 protected:
  void* m_hRequest = nullptr;   // CURL*
  void* m_hInternet = nullptr;  // CURLM*
  void* m_pHeaders = nullptr;   // curl_slist* of the open request's extra headers
  std::string m_strAgent;
  long m_nReceiveTimeoutMs = 0;
};
