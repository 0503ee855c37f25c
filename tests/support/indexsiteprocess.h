#pragma once

#include <map>
#include <string>
#include <vector>

namespace marvik::test {

// Runs tools/index-site (the binary beside the test program) on a loopback port chosen by the
// kernel, for the lifetime of the object. The server is stopped (SIGTERM, then SIGKILL) at
// destruction, and also when the thread that created the object ends (so that a crashed or
// killed test leaves no server behind): create it on the thread that runs the test.
class CIndexSiteProcess final {
 public:
  // `args` are extra command-line options (for example {"--articles", "500"}).
  explicit CIndexSiteProcess(const std::vector<std::string>& args = {});
  ~CIndexSiteProcess();
  CIndexSiteProcess(const CIndexSiteProcess&) = delete;
  CIndexSiteProcess& operator=(const CIndexSiteProcess&) = delete;

  bool IsRunning() const { return m_pid > 0 && !m_url.empty(); }
  // Stops the server now; Url() stays, and its port then refuses connections (until another
  // program takes it). The request log stays readable.
  void Stop();
  // The site's root URL, "http://127.0.0.1:PORT/".
  const std::string& Url() const { return m_url; }
  // The port in Url(); 0 when the server did not start.
  int Port() const;
  // The index site's top page (a directory URL, archive pages are relative to it).
  std::string TopUrl() const { return m_url + "orvantis/"; }
  // The request log (one JSON line per request).
  const std::string& LogPath() const { return m_logPath; }
  std::string ReadLog() const;
  // How many requests for `path` ("/orvantis/") the log holds. A request is logged as it
  // arrives, before any fault holds it back.
  size_t RequestCount(const std::string& path) const;
  // Waits, up to 20 seconds, until the log holds `count` requests for `path`; false if it does
  // not by then.
  bool WaitForRequestCount(const std::string& path, size_t count) const;

  // Sets the fault of `path` (see index-site --help: drop, reset, endless, status:N, redirect:URL,
  // drip:MS, trickle:MS, trickle-headers:MS, empty, big:BYTES, stall:MS); an empty mode clears it.
  // Returns false on failure.
  bool SetFault(const std::string& path, const std::string& mode);
  bool ClearFaults();
  // Makes info.dat start with `stamp` (UTF-8; served in code page 932) from now on.
  bool SetInfoStamp(const std::string& stamp);
  // Switches how index pages answer conditional requests: "on", "ignore" or "off" (see
  // index-site --validators).
  bool SetValidators(const std::string& mode);
  // Publishes a new revision of the archive month "YYYY-MM" (see index-site --change).
  bool ChangeMonth(const std::string& month);

  // A plain GET of a path on the site through a client independent of the program's own.
  // Returns the body; `status` receives the HTTP status (0 when the request failed).
  std::string Get(const std::string& path, int* status = nullptr) const;

 private:
  bool Control(const std::string& path, const std::multimap<std::string, std::string>& params);

  int m_pid = -1;
  std::string m_url;
  std::string m_logPath;
};

}  // namespace marvik::test
