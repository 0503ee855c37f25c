#pragma once

class CAppSettings;

// How long a download may go on before it fails, besides the receive time-out (the longest
// wait for any data): a transfer that drips a few bytes now and then would otherwise never end.
struct CTransferLimits {
  long lowSpeedBytes = 1024;      // a transfer slower than this many bytes a second ...
  long lowSpeedSeconds = 30;      // ... for this many seconds fails; either 0: no such limit
  long maxMilliseconds = 300000;  // the longest a whole transfer may take; 0: no limit

  // The limits data.ini's "Network" section sets.
  static CTransferLimits FromSettings(const CAppSettings& settings);
};
