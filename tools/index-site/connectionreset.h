#pragma once

namespace marvik::site {

// Aborts this process's connection with the loopback peer at `peerPort`: the peer gets a TCP
// reset (RST) instead of an orderly close, and nothing still queued is sent. The socket's
// descriptor stays open (pointing at /dev/null) until its owner closes it, so its number is
// never reused under the owner. Returns false when no such connection was found.
bool ResetConnection(int peerPort);

// The socket of this process's connection with the loopback peer at `peerPort`, or -1.
int FindConnection(int peerPort);

}  // namespace marvik::site
