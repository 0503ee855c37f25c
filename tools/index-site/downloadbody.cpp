/*
 * Computes any slice of the body from its absolute offset alone, so blocks made separately join
 * without a seam.
 */
#include "tools/index-site/downloadbody.h"

namespace marvik::site {

char DownloadByte(std::uint64_t offset) { return static_cast<char>(offset % 251); }

std::string DownloadBytes(std::uint64_t offset, std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = DownloadByte(offset + i);
  return bytes;
}

}  // namespace marvik::site
