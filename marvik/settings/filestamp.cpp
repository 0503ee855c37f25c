/*
 * Turns the result of stat or fstat into a CFileStamp through one shared conversion, so an
 * unchanged file gives equal stamps whether it is asked by path or by descriptor.
 */
#include "marvik/settings/filestamp.h"

#include <sys/stat.h>

namespace {

std::int64_t Nanoseconds(const timespec& time) {
  // Widened before the multiplication so that the product is 64-bit: 2 s and 5 ns give 2000000005.
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

CFileStamp FromStat(const struct stat& info) {
  return CFileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                    static_cast<std::int64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

}  // namespace

std::optional<CFileStamp> CFileStamp::Of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FromStat(info);
}

std::optional<CFileStamp> CFileStamp::OfDescriptor(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return FromStat(info);
}
