#pragma once

#include <functional>

class CNetDownloader;

// The downloaders of the process whose transfer is running, so that a closing program can
// abort them all at once and make new ones fail until it resumes.
class CDownloaderRegistry {
 public:
  // Enters `downloader` as running, unless the registry is shut down (then false). `starting`
  // runs first, under the registry's lock, so that a Shutdown() cannot come between the
  // downloader's start and its entry and go unnoticed.
  static bool Enter(CNetDownloader* downloader, const std::function<void()>& starting);
  // The transfer of `downloader` has ended.
  static void Leave(CNetDownloader* downloader);
  // Aborts every running transfer and makes Enter() fail, until Resume().
  static void Shutdown();
  static void Resume();
  static bool IsShutDown();
};
