// UTF-8 text files whose faults are reported with a line number.
#pragma once

#include "common/initdatexport.h"

#include <QByteArray>
#include <QString>

namespace initdat {

// Decodes `bytes` exactly as decodeUtf8 does (a byte order mark stays), line
// by line, so that bytes that are not UTF-8 are reported with the 1-based
// line that holds them in `*badLine`.
[[nodiscard]] INITDATBLK_EXPORT bool decodeUtf8Lines(const QByteArray &bytes, QString *text,
                                                     int *badLine);

} // namespace initdat
