// The symbols file of an export made straight from the project's symbol
// table, without a text for each symbol.
#pragma once

#include "common/initdatexport.h"

#include <prjsymboloperator.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace initdat {

struct StoredSymbolsFile {
    // The bytes symbolsCsv gives for the table's symbols.
    QByteArray csv;
    // The symbols whose name is not an ASCII name of letters, digits and
    // underscores (or has the form of a V address), or whose text has no
    // ASCII character that is not white space: only these can be refused by
    // an import, and the host looks at them. In name order.
    QList<PrjSymbolEntry> unusual;
};

// Reads the symbol table of the project once, in name order, into `file`.
// False (the store's error text set) when the table cannot be read.
[[nodiscard]] INITDATBLK_EXPORT bool readStoredSymbolsFile(const QString &projectPath,
                                                           StoredSymbolsFile *file);

} // namespace initdat
