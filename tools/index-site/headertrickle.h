#pragma once

#include <chrono>

namespace marvik::site {

class CShutdownFlag;

// Answers the connection with the loopback peer at `peerPort` itself, past httplib: a status
// line, then header lines one byte every `interval`, never ending the headers, until the peer
// goes away or `shutdown` is raised. The connection is then closed and its descriptor points at
// /dev/null, so that the answer httplib writes afterwards goes nowhere. False when no such
// connection was found.
bool TrickleHeaders(int peerPort, std::chrono::milliseconds interval, const CShutdownFlag& shutdown);

}  // namespace marvik::site
