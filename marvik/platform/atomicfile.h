#pragma once

#include <string>
#include <string_view>

namespace marvik {

// What WriteFileAtomically appends to a file's name for its temporary file; mkstemp fills the Xs.
inline constexpr std::string_view kTempNameSuffix = ".tmp-XXXXXX";

// How old a leftover temporary file of WriteFileAtomically must be before a later write of the
// same file removes it.
constexpr long kStaleTempSeconds = 600;

// Replaces the file at `path` with `bytes` so that a reader or a crash sees either the old
// content or the new one, never a mix: the bytes go to a temporary file in the same folder,
// are flushed to disk, and the temporary file is renamed over `path`.
// The temporary file is named `path` + ".tmp-" + six letters or digits. A process killed while
// writing leaves it behind (`path` itself stays whole); a later successful write of the same
// `path` removes such files once they are kStaleTempSeconds old.
// Returns false (and leaves `path` as it was) when any step fails, with errno set to the failed
// step's reason (EACCES for a read-only file or folder). A file or folder whose
// permission bits allow no writing counts as read-only even for the super-user, as a
// read-only file does for every user elsewhere.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);
// WriteFileAtomically without the flushes to disk: readers and a killed process still see the
// old content or the new, but after a power failure the file may be old, empty or gone. For
// small files whose loss or damage the reader notices and which cost only a repeat of work
// when lost; far quicker where a flush waits for the disk.
bool WriteFileAtomicallyUnflushed(const std::string& path, std::string_view bytes);

// True when `path` exists and no write permission bit is set on it.
bool IsMarkedReadOnly(const std::string& path);

}  // namespace marvik
