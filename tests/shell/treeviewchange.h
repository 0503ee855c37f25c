#pragma once

#include "marvik/tree/indextreebar.h"
#include "tests/shell/guitestsupport.h"

#include <QObject>

namespace marvik::test {

// Changes the tree bar's view as the view commands do (the tree is built on the worker) and
// waits, serving events, until the tree of that view is shown. False when it was not in time.
inline bool ChangeViewAndWait(CIndexTreeBar& bar, int mode) {
  bool shown = false;
  const QMetaObject::Connection counting =
      QObject::connect(&bar, &CIndexTreeBar::treeRebuilt, &bar, [&shown] { shown = true; });
  bar.ChangeView(mode);
  const bool done = WaitFor([&] { return shown && !bar.IsLoading(); });
  QObject::disconnect(counting);
  return done;
}

}  // namespace marvik::test
