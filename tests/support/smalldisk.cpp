/*
 * Mounts a tmpfs over a temporary folder, which takes root, and can fill it up. The unmount runs
 * in the destructor's body, before the folder member removes the folder itself.
 */
#include "tests/support/smalldisk.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>

namespace marvik::test {

CSmallDisk::CSmallDisk(const char* size) {
  m_mounted = ::geteuid() == 0 && ::mount("tmpfs", m_dir.Path().c_str(), "tmpfs", 0, size) == 0;
}

CSmallDisk::~CSmallDisk() {
  if (m_mounted) ::umount2(m_dir.Path().c_str(), MNT_DETACH);
}

bool CSmallDisk::Fill(const std::string& name) const {
  std::FILE* file = std::fopen(File(name).c_str(), "wb");
  if (file == nullptr) return false;
  // Small blocks, so that little room is left over.
  const std::string block(1024, 'x');
  // The flush hands each block to the kernel, so a full disk ends the loop at that block.
  while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {
  }
  std::fclose(file);
  return true;
}

}  // namespace marvik::test
