#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace marvik::site {

// The body of the site's download files: byte i is a fixed function of i alone, with a period
// (251) that is no power of two, so that a client that loses, repeats or shifts a block gets
// different bytes at every later offset. The site sends it and tests compare against it.
char DownloadByte(std::uint64_t offset);
// `length` bytes of the body from `offset` on.
std::string DownloadBytes(std::uint64_t offset, std::size_t length);

}  // namespace marvik::site
