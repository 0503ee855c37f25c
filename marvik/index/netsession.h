#pragma once

#include <cstddef>
#include <optional>
#include <string>

// One HTTP session over libcurl: a multi handle for the session and one easy handle for the
// request it opens. The download client builds on it. This class's .cpp is the one place that
// calls libcurl: it loads libcurl on first use, so the handles are opaque here and no other file
// includes libcurl's header.
class CNetSession {
 public:
  // Options of SetOption.
  static constexpr int kOptionReceiveTimeout = 6;  // milliseconds without data before failing

  // The pieces of a URL as libcurl's parser gives them back (see ParseUrl).
  struct UrlPieces {
    std::string url;  // the whole URL, normalised
    std::string path;
    std::optional<std::string> query;     // without its "?"; none when the URL has none
    std::optional<std::string> fragment;  // without its "#"; none when the URL has none
  };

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
  // Opens the session with the given User-Agent text. Returns the session handle or null (also
  // when libcurl cannot be loaded).
  virtual void* Open(const std::string& agent);
  // Closes whatever is still open.
  virtual ~CNetSession();

  // Parses `url`, which must carry its scheme, with libcurl's URL parser. False when it cannot
  // be parsed or libcurl cannot be loaded.
  static bool ParseUrl(const std::string& url, UrlPieces& pieces);

 protected:
  // Takes a piece of the body or one header line as it arrives, with the `user` of its
  // TransferSettings; returns size * count to go on, anything else fails the transfer.
  using ReceiveFunction = size_t (*)(char* data, size_t size, size_t count, void* user);
  // What the open request does with what arrives, and the limits it runs under (0: no limit).
  struct TransferSettings {
    ReceiveFunction body = nullptr;
    ReceiveFunction header = nullptr;
    void* user = nullptr;
    long long maxBodyBytes = 0;  // a body announced as longer fails before any of it is read
    long lowSpeedBytes = 0;      // slower than this many bytes a second ...
    long lowSpeedSeconds = 0;    // ... for this many seconds fails
    long maxMilliseconds = 0;    // the longest the whole transfer may take
  };
  // Applies `settings` to the open request.
  void PrepareTransfer(const TransferSettings& settings);
  // Moves the open request on as far as it can go without waiting. False on a session error;
  // `running` is false once the request has ended.
  bool Perform(bool& running);
  // Waits at most `milliseconds` for the request's sockets or for Wakeup().
  void Wait(int milliseconds);
  // Ends a Wait() early; callable from another thread while the caller keeps the session open.
  void Wakeup();
  // How the ended request finished: false when it has not ended; otherwise true, `completed`
  // whether the transfer ended without error and `status` the HTTP status of the last answer
  // (0 when none arrived).
  bool Finished(bool& completed, int& status);

  void* m_hRequest = nullptr;   // CURL*
  void* m_hInternet = nullptr;  // CURLM*
  void* m_pHeaders = nullptr;   // curl_slist* of the open request's extra headers
  std::string m_strAgent;
  long m_nReceiveTimeoutMs = 0;
};
