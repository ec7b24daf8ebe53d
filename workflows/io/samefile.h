// Whether two paths name one file, so that a command can refuse to write
// over a file it reads.
#pragma once

#include "common/initdatexport.h"

#include <QString>

namespace initdat {

// True when `a` and `b` are the same file: the same device and inode, also
// through symbolic or hard links. A path that does not exist yet is the same
// as the other only when both spell the same absolute path (a dangling link
// counts as its target's path).
[[nodiscard]] INITDATBLK_EXPORT bool isSameFile(const QString &a, const QString &b);

} // namespace initdat
