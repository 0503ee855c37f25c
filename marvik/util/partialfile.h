#pragma once

#include <string>

namespace marvik {

// Claims the name a download is written under until it is complete: "<path>.part", or
// "<path>.N.part" with the first N from 1 to 999 that is free. The name is created here as a new,
// empty regular file with O_CREAT | O_EXCL | O_NOFOLLOW (mode 0666 less the umask, the mode any
// new file gets): a name already taken by anything at all (a file, a directory, a symbolic link,
// dangling or not) is never opened, followed or replaced, and the next N is tried. A candidate
// also counts as taken while anything is at its name plus `companionSuffix` (the file another
// writer creates for itself beside it; "" for none), a dangling link included, so that writer
// finds that name free. Returns the claimed ".part" path; "" when no name could be claimed (errno
// then says why, EEXIST when all of them were taken), leaving nothing behind.
std::string ReservePartialFile(const std::string& path, const std::string& companionSuffix);

}  // namespace marvik
