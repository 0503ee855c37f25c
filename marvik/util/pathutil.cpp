#include "marvik/util/pathutil.h"

#include <algorithm>

namespace {

// Where the file name starts: just after the last "/", or 0.
size_t FileNameStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Where the extension starts: the last "." of the file name, or the end of the path.
size_t ExtensionStart(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < FileNameStart(path) ? path.size() : dot;
}

}  // namespace

std::string CPathUtil::GetExtension(const std::string& path) const {
  return path.substr(ExtensionStart(path));
}

std::string CPathUtil::RemoveExtension(const std::string& path) const {
  return path.substr(0, ExtensionStart(path));
}

std::string CPathUtil::RemoveQuotes(const std::string& text) const {
  std::string result = text;
  result.erase(std::remove(result.begin(), result.end(), '"'), result.end());
  return result;
}

std::string CPathUtil::GetFileName(const std::string& path) const {
  return path.substr(FileNameStart(path));
}

std::string CPathUtil::GetDirectory(const std::string& path) const {
  return path.substr(0, FileNameStart(path));
}

CPathUtil::~CPathUtil() = default;
