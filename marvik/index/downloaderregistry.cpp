/*
 * Keeps the running downloaders and a closing flag under one mutex, so that a downloader racing
 * with Shutdown is either refused by Enter or found in the set and aborted.
 */
#include "marvik/index/downloaderregistry.h"

#include "marvik/index/netdownloader.h"

#include <mutex>
#include <set>

namespace {

std::mutex g_registryMutex;
std::set<CNetDownloader*> g_running;
bool g_shutDown = false;

}  // namespace

bool CDownloaderRegistry::Enter(CNetDownloader* downloader, const std::function<void()>& starting) {
  std::lock_guard registry(g_registryMutex);
  if (g_shutDown) return false;
  starting();
  g_running.insert(downloader);
  return true;
}

void CDownloaderRegistry::Leave(CNetDownloader* downloader) {
  std::lock_guard registry(g_registryMutex);
  g_running.erase(downloader);
}

void CDownloaderRegistry::Shutdown() {
  std::lock_guard registry(g_registryMutex);
  g_shutDown = true;
  // Abort runs with the registry locked, so it must not call this class on the same thread.
  for (CNetDownloader* downloader : g_running) downloader->Abort();
}

void CDownloaderRegistry::Resume() {
  std::lock_guard registry(g_registryMutex);
  g_shutDown = false;
}

bool CDownloaderRegistry::IsShutDown() {
  std::lock_guard registry(g_registryMutex);
  return g_shutDown;
}
