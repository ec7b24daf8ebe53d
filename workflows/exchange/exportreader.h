// Reads the files of an exported project back, checking everything before
// anything is imported.
#pragma once

#include "common/initdatexport.h"

#include "workflows/exchange/exportedproject.h"

#include <QString>
#include <QStringList>

namespace initdat {

// What an import reads at most. A real page is far below 1 MiB of text and a
// project has at most 128 pages, so these caps stand far above any real
// export; they keep a damaged or hostile one (a page file of a gigabyte, a
// link to /dev/zero) from being read whole.
constexpr qint64 maxManifestBytes = qint64(1) << 20;     // 1 MiB
constexpr qint64 maxPageFileBytes = qint64(16) << 20;    // 16 MiB for one page file
constexpr qint64 maxSymbolsFileBytes = qint64(16) << 20; // 16 MiB for symbols.csv
constexpr qint64 maxExportBytes = qint64(64) << 20;      // 64 MiB for all files together

struct INITDATBLK_EXPORT ImportFault {
    QString file; // as the user names it: the directory joined with the file
    int line = 0; // 1-based; 0 when the fault is the file as a whole
    QString message;

    // "FILE:LINE: MESSAGE", or "FILE: MESSAGE" without a line.
    QString text() const;
};

// The form readExportDirectory gives the symbols in: as texts in
// ExportedProject::symbols, or, for an import that only stores them, as
// bytes in ExportedProject::symbolTable where the file allows (an ASCII file
// that parsePlainSymbolsCsv takes), as texts otherwise.
enum class ExportSymbols { Texts, Bytes };

// Reads manifest, page files and symbols of the export in `directory`. False
// with the first fault: a missing or unreadable file, a symbolic link, a file
// larger than its cap, bytes that are not UTF-8, an unknown manifest key, a
// page name or file listed twice, more pages than a compile takes, a page
// file the manifest does not list, a bad page name, password or CSV record.
// A leading byte order mark of a page file is dropped; `bomFiles` gets the
// files (as the user names them) that had one.
[[nodiscard]] INITDATBLK_EXPORT bool
readExportDirectory(const QString &directory, ExportedProject *project, ImportFault *fault,
                    QStringList *bomFiles, QStringList *readFiles,
                    ExportSymbols symbols = ExportSymbols::Texts);

} // namespace initdat
