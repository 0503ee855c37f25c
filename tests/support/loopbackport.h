#pragma once

namespace marvik::test {

// A loopback TCP port that was free a moment ago, so that nothing listens there; 0 if none.
int UnusedLoopbackPort();

}  // namespace marvik::test
