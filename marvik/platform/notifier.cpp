/*
 * Routes messages and status text to whichever notifier is set, through one atomic pointer that
 * threads may read and swap without a lock; null in it stands for the built-in stderr notifier.
 */
#include "marvik/platform/notifier.h"

#include <atomic>
#include <cstdio>

namespace marvik {
namespace {

CStderrNotifier g_stderrNotifier;
std::atomic<INotifier*> g_notifier{nullptr};

}  // namespace

void CStderrNotifier::ShowMessage(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
}

void CStderrNotifier::ShowStatusText(const std::string& text) {
  if (!text.empty()) std::fprintf(stderr, "[%s]\n", text.c_str());
}

void SetNotifier(INotifier* notifier) { g_notifier.store(notifier); }

INotifier& Notifier() {
  INotifier* notifier = g_notifier.load();
  return notifier != nullptr ? *notifier : g_stderrNotifier;
}

}  // namespace marvik
