#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marvik {

// The longest name SafeDownloadName gives, in bytes: the file system's limit of 255 bytes for
// one name, less room for the partial file's ".999.part" and the browser engine's ".download"
// behind it, so that every file a download goes through can be named.
inline constexpr std::size_t kMaxDownloadNameBytes = 255 - 18;

// The file name to offer for a download whose site suggests `suggested` (bytes, meant as
// UTF-8, from the Content-Disposition header or the URL) with content type `mimeType`
// ("text/html; charset=utf-8" and the like). The result is one plain name inside whatever
// folder it is saved to:
//   - only the last component counts: everything up to the last "/" or "\" goes;
//   - control characters (U+0000-U+001F, U+007F-U+009F), the bidirectional formatting marks
//     that can make a name read backwards, and bytes that are not UTF-8 are dropped;
//   - leading dots and spaces go (no hidden file, no "." or ".."), and so do trailing dots and
//     spaces;
//   - a name longer than kMaxDownloadNameBytes is cut at a character boundary, keeping an
//     extension of up to 16 bytes;
//   - when nothing is left, "download" with the extension usual for `mimeType` (none when the
//     type is unknown or application/octet-stream).
// The result is valid UTF-8, never empty, and the same name again when passed in again.
std::string SafeDownloadName(std::string_view suggested, std::string_view mimeType);

}  // namespace marvik
