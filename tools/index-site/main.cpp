// index-site: serves a generated index site on 127.0.0.1 for the demo, the tests and the
// benchmarks. See ServerOptions::Usage() for the command line and the paths it answers.

#include <httplib.h>
#include <pthread.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tools/index-site/faulttable.h"
#include "tools/index-site/monthrevisions.h"
#include "tools/index-site/requestlog.h"
#include "tools/index-site/serveroptions.h"
#include "tools/index-site/shutdownflag.h"
#include "tools/index-site/siteserver.h"
#include "tools/index-site/sitegenerator.h"

namespace {

using namespace marvik::site;

// Each connection holds a thread for as long as it lasts (an endless or dripping answer, an
// idle keep-alive connection), so the pool is far larger than the default.
constexpr size_t kConnectionThreads = 48;
// How long a stop may wait for open connections before the process just ends.
constexpr auto kStopGrace = std::chrono::milliseconds(300);

// httplib listens with a backlog of 5: when more clients than that connect at once, the
// connections over it are dropped and each client tries again only a second later. listen()
// on a socket that is already listening only sets a new backlog, so the socket is caught as
// it is made and given the system's longest.
int BindLoopback(httplib::Server& server, int port) {
  int listening = -1;
  server.set_socket_options([&listening](socket_t sock) {
    httplib::default_socket_options(sock);
    listening = sock;
  });
  int bound = -1;
  if (port == 0) {
    bound = server.bind_to_any_port("127.0.0.1");
  } else if (server.bind_to_port("127.0.0.1", port)) {
    bound = port;
  }
  server.set_socket_options(httplib::default_socket_options);
  if (bound > 0 && listening >= 0) ::listen(listening, SOMAXCONN);
  return bound;
}

// Waits for SIGTERM or SIGINT on its own thread (the signals are blocked everywhere else),
// then stops the server. Idle keep-alive connections can hold httplib's shutdown for seconds,
// so after a short grace the process ends without waiting for them.
class CStopWatcher final {
 public:
  CStopWatcher(httplib::Server& server, CShutdownFlag& shutdown, const sigset_t& signals)
      : m_thread([this, &server, &shutdown, signals] {
          int signal = 0;
          ::sigwait(&signals, &signal);
          shutdown.Raise();
          server.stop();
          std::unique_lock lock(m_mutex);
          if (!m_finished.wait_for(lock, kStopGrace, [this] { return m_bServerDone; })) std::_Exit(0);
        }) {}

  // Called once listening has ended, for whatever reason.
  void ServerDone() {
    {
      std::lock_guard lock(m_mutex);
      m_bServerDone = true;
    }
    m_finished.notify_all();
    // Wakes the thread if no signal came; if one did, this one stays pending and harmless.
    ::pthread_kill(m_thread.native_handle(), SIGTERM);
    m_thread.join();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_finished;
  bool m_bServerDone = false;
  std::thread m_thread;  // last: it starts running at construction
};

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<ServerOptions> options = ServerOptions::Parse(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "index-site: %s\n\n%s", error.c_str(), ServerOptions::Usage());
    return 2;
  }
  if (options->bHelp) {
    std::fputs(ServerOptions::Usage(), stdout);
    return 0;
  }

  // A reader of stdout may close it after the first line; writes must not kill the server.
  std::signal(SIGPIPE, SIG_IGN);
  // A launcher may have left these ignored (background jobs of a shell ignore SIGINT), and an
  // ignored signal never reaches sigwait.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before any thread exists, so all inherit it

  CRequestLog log;
  if (!options->logPath.empty() && !log.Open(options->logPath)) {
    std::fprintf(stderr, "index-site: cannot write the log %s\n", options->logPath.c_str());
    return 1;
  }
  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kConnectionThreads); };
  const int port = BindLoopback(server, options->port);
  if (port <= 0) {
    std::fprintf(stderr, "index-site: cannot listen on 127.0.0.1:%d\n", options->port);
    return 1;
  }
  options->site.baseUrl = "http://127.0.0.1:" + std::to_string(port) + "/";

  const CSiteGenerator generator(options->site);
  CFaultTable faults;
  for (const auto& [path, mode] : options->faults) faults.Set(path, mode);
  CMonthRevisions revisions;
  for (const SiteMonth& month : options->changes) revisions.Change(month);
  CShutdownFlag shutdown;
  CSiteServer site(generator, faults, revisions, log, shutdown, options->delayMs, options->infoStamp,
                   options->validators);
  site.Register(server);

  CStopWatcher watcher(server, shutdown, stopSignals);
  std::printf("%s\n", options->site.baseUrl.c_str());
  std::fflush(stdout);
  const bool listened = server.listen_after_bind();
  watcher.ServerDone();
  return listened ? 0 : 1;
}
