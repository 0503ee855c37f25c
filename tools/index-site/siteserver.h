#pragma once

#include <atomic>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/index-site/renderedmonths.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace marvik::site {

class CFaultTable;
class CMonthRevisions;
class CRequestLog;
class CShutdownFlag;
class CSiteGenerator;
struct FaultMode;
struct SiteMonth;
enum class ValidatorMode;

// The site's request handling: routes each request to a generated page, logs it, delays it
// and applies the fault switched on for its path. Borrows everything it is given; all of it
// must outlive the httplib server it is registered with.
class CSiteServer final {
 public:
  struct Page {
    int status = 200;
    std::string contentType;
    std::string body;
    std::string location;  // for redirects
    std::time_t lastModified = 0;  // index pages: when this version was published; else 0
    std::string etag = {};         // the body's entity tag when already known; else ""
  };

  CSiteServer(const CSiteGenerator& generator, CFaultTable& faults, CMonthRevisions& revisions, CRequestLog& log,
              const CShutdownFlag& shutdown, int delayMs, std::string infoStamp, ValidatorMode validators);
  CSiteServer(const CSiteServer&) = delete;
  CSiteServer& operator=(const CSiteServer&) = delete;

  // Adds the control handlers and the catch-all site handlers to `server`.
  void Register(httplib::Server& server);

 private:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  void HandleSite(const httplib::Request& request, httplib::Response& response);
  void HandleFaultControl(const httplib::Request& request, httplib::Response& response);
  void HandleInfoStampControl(const httplib::Request& request, httplib::Response& response);
  void HandleValidatorsControl(const httplib::Request& request, httplib::Response& response);
  void HandleChangeControl(const httplib::Request& request, httplib::Response& response);
  // Sends an index page with its validators as the validator mode says: a 304 without a body
  // when the request's conditions show the client holds this version.
  void SendIndexPage(const httplib::Request& request, const Page& page, httplib::Response& response) const;
  Page Route(const httplib::Request& request, const Headers& headers) const;
  Page RouteArchive(const std::string& fileName) const;
  Page TopIndexPage(const std::string& body) const;
  void ApplyFault(const FaultMode& fault, Page page, int peerPort, httplib::Response& response) const;
  void SendDropped(Page page, httplib::Response& response) const;
  void SendReset(Page page, int peerPort, httplib::Response& response) const;
  // The answer `page`, its body `chunk` bytes every `intervalMs` milliseconds.
  void SendDrip(long long intervalMs, Page page, httplib::Response& response, size_t chunk = kDripChunk) const;
  static constexpr size_t kDripChunk = 16;
  void SendBig(long long bytes, httplib::Response& response) const;
  void SendEndless(httplib::Response& response) const;
  void SendDownload(const httplib::Request& request, httplib::Response& response) const;
  void SendPrivate(const httplib::Request& request, httplib::Response& response) const;
  Page ErrorPage(int status) const;
  std::string InfoStamp() const;

  const CSiteGenerator& m_generator;
  CFaultTable& m_faults;
  CMonthRevisions& m_revisions;
  CRequestLog& m_log;
  const CShutdownFlag& m_shutdown;
  const int m_nDelayMs;
  const std::string m_strTopPage;  // rendered once: large top pages are asked for often
  const std::string m_strTopPageCrLf;
  mutable std::mutex m_stampMutex;
  std::string m_strInfoStamp;
  std::atomic<ValidatorMode> m_validatorMode;
  // A cache: routing stays const for the callers, the archive pages are rendered once.
  mutable CRenderedMonths m_renderedMonths;
};

}  // namespace marvik::site
