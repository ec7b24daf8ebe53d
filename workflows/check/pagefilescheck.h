// The check of page files without a project: files compiled in memory as the
// pages of one project, in the given order, with a PLC type and a symbols CSV
// given beside them; or an exported project directory with its own.
#pragma once

#include "common/initdatexport.h"

#include "codegen/pagecompiler.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace initdat {

// The V size of "TYPE" or "TYPE:VERSION"; when the type is not `given`, the
// largest V memory of the built-in types. 0 for an unknown type.
INITDATBLK_EXPORT int plcVAreaSize(const QString &plc, bool given);
// Why "TYPE[:VERSION]" names no V memory, in one line: an unknown type, or
// GENERIC without its size as the version.
INITDATBLK_EXPORT QString plcProblem(const QString &plc);
// The symbols of a CSV file (as 'symbol import' reads it) as the lookup of
// the line checker; an empty path gives a lookup that knows no symbol. False
// with "FILE:LINE: reason".
[[nodiscard]] INITDATBLK_EXPORT bool
readSymbolLookup(const QString &csvPath, syntax::SymbolLookup *lookup, QString *reason);
// Each file ("-" standard input) as one page named by the file as given, its
// text as 'page add' stores it (a leading byte order mark dropped). False with
// the reason, `subject` naming the file it is about.
[[nodiscard]] INITDATBLK_EXPORT bool readPageFiles(const QStringList &files,
                                                   QVector<codegen::SourcePage> *pages,
                                                   QString *reason, QString *subject);
// True when `files` is one directory: an exported project.
INITDATBLK_EXPORT bool isExportDirectory(const QStringList &files);

struct CheckRequest {
    QStringList files; // page files in page order, or one export directory
    QString plc;       // "TYPE[:VERSION]" for page files
    bool plcGiven = false;
    QString symbolsPath; // symbols CSV for page files; empty for none
};
// The compile input of a check: the export directory's manifest, pages and
// symbols, or the page files with the PLC's V size and the symbols' lookup.
[[nodiscard]] INITDATBLK_EXPORT bool readCheckInput(const CheckRequest &request,
                                                    codegen::CompileInput *input, QString *reason,
                                                    QString *subject);

} // namespace initdat
