/*
 * Copies the download limits out of the settings, turning the whole-transfer limit from seconds
 * into milliseconds: 300 becomes 300000.
 */
#include "marvik/index/transferlimits.h"

#include "marvik/settings/appsettings.h"

CTransferLimits CTransferLimits::FromSettings(const CAppSettings& settings) {
  CTransferLimits limits;
  limits.lowSpeedBytes = settings.GetLowSpeedBytes();
  limits.lowSpeedSeconds = settings.GetLowSpeedSeconds();
  limits.maxMilliseconds = settings.GetMaxSeconds() * 1000L;
  return limits;
}
