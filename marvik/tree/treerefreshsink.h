#pragma once

#include "marvik/tree/indextreecontent.h"

#include <functional>

// Where the refresher shows what it does: the tree's status texts and progress, and the
// content it builds. The content is shown on the UI thread, which the sink reaches for it.
class ITreeRefreshSink {
 public:
  virtual ~ITreeRefreshSink() = default;
  // A status text, from the worker; returns once the text is shown.
  virtual void ShowStatusText(const char* text) = 0;
  // How many archive months of a range load are done out of how many; a total of 0 ends the
  // display. From the worker; it does not wait.
  virtual void ShowProgress(int done, int total) = 0;
  // Whether the top page's download, which can be cancelled, runs (CTreeRefresher::CancelLoad).
  // From the worker; it does not wait.
  virtual void ShowCancellable(bool /*cancellable*/) {}
  // Runs `step` on the UI thread and returns once it has run (at once when called there).
  virtual void RunOnUiThread(const std::function<void()>& step) = 0;
  // On the UI thread: shows `content` as the whole tree; `content` gets the old tree back.
  virtual void ShowContent(CIndexTreeContent& content) = 0;
};
