#include "marvik/util/fileutil.h"

#include "marvik/platform/programpath.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Entry {
  std::string name;
  bool isDirectory = false;  // a real directory, not a symbolic link to one
};

// The entries of `dir` except "." and "..", read in full before the caller changes anything.
// With `followLink` false, `dir` itself must not be a symbolic link, so that a delete never
// walks into a tree it was not given. nullopt when `dir` cannot be listed.
std::optional<std::vector<Entry>> ListDirectory(const std::string& dir, bool followLink) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return std::nullopt;
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<Entry> entries;
  while (const dirent* item = ::readdir(listing)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    bool isDirectory = item->d_type == DT_DIR;
    if (item->d_type == DT_UNKNOWN) {
      // Some file systems do not report the type while listing.
      struct stat st {};
      isDirectory = ::fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back({name, isDirectory});
  }
  ::closedir(listing);
  return entries;
}

std::string StripTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// `text` with every occurrence of `from` replaced by `to`, left to right, never overlapping.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  std::string result;
  size_t start = 0;
  for (size_t hit; (hit = text.find(from, start)) != std::string::npos; start = hit + from.size()) {
    result.append(text, start, hit - start).append(to);
  }
  return result.append(text, start);
}

}  // namespace

int CFileUtil::CopyDirectory(const std::string& source, const std::string& destination,
                             const std::string& passOn) const {
  const auto entries = ListDirectory(source, true);
  if (!entries) return -1;
  for (const Entry& entry : *entries) {
    // Joined with "/" even when `source` already ends in one, so that the replacement below
    // finds `source` whatever its form.
    const std::string from = source + "/" + entry.name;
    if (entry.isDirectory) {
      const std::string target = ReplaceAll(from, source, destination);
      MakeDirectory(target);
      CopyDirectory(from, target, passOn);
    } else {
      MakeDirectory(destination);
      std::error_code ignored;
      std::filesystem::copy_file(from, destination + "/" + entry.name,
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
  }
  return 0;
}

int CFileUtil::CopyDirectoryIfExists(const std::string& source, const std::string& destination) const {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return -1;
  return CopyDirectory(source, destination, destination);
}

int CFileUtil::MakeDirectory(const std::string& path) const {
  const std::string stripped = StripTrailingSlashes(path);
  const std::string dir = stripped.empty() && !path.empty() ? std::string("/") : stripped;
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return IsDirectory(dir) ? 0 : -1;
}

int CFileUtil::CreateEmptyFile(const std::string& path) const {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  return ::close(fd) == 0 ? 0 : -1;
}

std::string CFileUtil::GetModulePath() const { return marvik::ProgramPath(); }

int CFileUtil::DeletePath(const std::string& path) const {
  // lstat: a symbolic link to a directory is removed as a link; its target is left alone.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return DeleteDirectory(path);
  return ::unlink(path.c_str()) == 0 ? 1 : 0;
}

int CFileUtil::DeleteDirectory(const std::string& path) const {
  // "/" strips to "" and cannot be listed: the root is never walked.
  const std::string dir = StripTrailingSlashes(path);
  const auto entries = ListDirectory(dir, false);
  if (!entries) return 0;
  for (const Entry& entry : *entries) {
    const std::string child = dir + "/" + entry.name;
    if (entry.isDirectory) {
      DeleteDirectory(child);
    } else {
      ::unlink(child.c_str());
    }
  }
  return ::rmdir(dir.c_str()) == 0 ? 1 : 0;
}

int CFileUtil::IsDirectory(const std::string& path) const {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

std::string CFileUtil::MakeTempFileName() const {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string name = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  if (name.back() != '/') name.push_back('/');
  name += "AIRXXXXXX";
  // mkstemp picks the unique name and creates the file in one step, so no other process can
  // slip a file or link in between.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

CFileUtil::~CFileUtil() = default;
