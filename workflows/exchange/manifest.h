// The manifest of an exported project: one line per fact, so that a change to
// one page's name, file or protection changes one line.
//
//   initdat-export 1
//   plc-type "GENERIC"
//   plc-version "65536"
//   page "DATA1" file "pages/DATA1-0123456789abcdef.txt"
//   page "Recipe" file "pages/Recipe-fedcba9876543210.txt" password 1e9b0bd7
//   page "Old" file "pages/Old-0011223344556677.txt" password 1e9b0bd7 disabled
//
// Texts stand in double quotes; inside them \\, \", \n, \r, \t and \xHH (for
// the other control characters) are the only escapes, everything else is
// UTF-8 as it is. "password" gives the 4 bytes a compile places in the block,
// in hexadecimal; "disabled" keeps a stored password that does not protect
// the page. Words are separated by spaces or tabs; a leading byte order mark,
// blank lines and lines whose first word starts with '#' are ignored.
#pragma once

#include "common/initdatexport.h"

#include "workflows/exchange/exportedproject.h"

#include <QByteArray>
#include <QString>

namespace initdat {

INITDATBLK_EXPORT QByteArray writeManifest(const ExportedProject &project);

struct ManifestFault {
    int line = 0; // 1-based
    QString message;
};

// Fills the PLC type and version and the pages (name, file, protection,
// manifest line; no texts) from the manifest. False with the first fault.
[[nodiscard]] INITDATBLK_EXPORT bool parseManifest(const QString &text, ExportedProject *project,
                                                   ManifestFault *fault);

} // namespace initdat
