#pragma once

#include <QPointer>
#include <functional>

class QObject;

// The one way to reach the UI thread (the application object's thread) from another thread.
namespace res {

// Runs `work` on the UI thread and returns once it has run: at once when called there, else
// while the caller waits (the UI thread must go on serving events meanwhile).
void RunOnUiThread(const std::function<void()>& work);

// Queues `work` for the UI thread's event loop and returns at once, also when called there
// (`work` then runs from the loop, never inside this call). `work` is dropped when `context`, an
// object of the UI thread, has been destroyed by then: make the guard where `context` is known
// to be alive (the guard itself may be copied to any thread).
void PostToUiThread(QPointer<QObject> context, std::function<void()> work);

}  // namespace res
