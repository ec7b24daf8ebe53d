// Which names a data page can be given from the command line.
#pragma once

#include "common/initdatexport.h"

#include <QString>

namespace initdat {

// True when the host can list the name one per line and a compile can record
// it in its page table: not empty, no control characters, at most 255 bytes in
// the local encoding. Otherwise false with the reason.
[[nodiscard]] INITDATBLK_EXPORT bool checkNewPageName(const QString &name, QString *reason);

} // namespace initdat
