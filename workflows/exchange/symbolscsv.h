// The symbols file of an export and of 'initdat check --symbols': the CSV
// that 'symbol list' prints and 'symbol import' reads.
#pragma once

#include "common/initdatexport.h"

#include <prjsymboloperator.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace initdat {

// Reads the header line (name,text,comment or name,text) and one symbol per
// record. A leading byte order mark is dropped. False with the 1-based line
// and the reason of the first bad record: wrong field count, a name no page
// line can use, an empty text, a name defined twice.
[[nodiscard]] INITDATBLK_EXPORT bool parseSymbolsCsv(QString text, QList<PrjSymbolEntry> *symbols,
                                                     int *errorLine, QString *error);

// parseSymbolsCsv for the common file, on its bytes and without a text per
// field: true, with the symbols in `table` in file order, when the file is
// ASCII, every record is well formed and every symbol is taken with names
// strictly ascending; then parseSymbolsCsv would take the same symbols.
// False for any other file, which parseSymbolsCsv reads (and reports on);
// `table` is then left incomplete.
[[nodiscard]] INITDATBLK_EXPORT bool parsePlainSymbolsCsv(const QByteArray &bytes,
                                                          PrjSymbolTable *table);

} // namespace initdat
