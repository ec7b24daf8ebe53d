// Reads the files of an exported project back, checking everything before
// anything is imported.
#pragma once

#include "cli/exportedproject.h"

#include <QString>

namespace cli {

struct ImportFault {
    QString file; // as the user names it: the directory joined with the file
    int line = 0; // 1-based; 0 when the fault is the file as a whole
    QString message;

    // "FILE:LINE: MESSAGE", or "FILE: MESSAGE" without a line.
    QString text() const;
};

// Reads manifest, page files and symbols of the export in `directory`. False
// with the first fault: a missing or unreadable file, bytes that are not
// UTF-8, an unknown manifest key, a page name or file listed twice, a page
// file the manifest does not list, a bad page name, password or CSV record.
[[nodiscard]] bool readExportDirectory(const QString &directory, ExportedProject *project,
                                       ImportFault *fault);

} // namespace cli
