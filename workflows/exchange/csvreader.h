// Records of a comma-separated file: fields separated by commas, records by
// line feeds (CRLF accepted), double quotes around a field that holds commas,
// quotes or line breaks, and "" for a quote inside such a field.
#pragma once

#include "common/initdatexport.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace initdat {

struct CsvRecord {
    int line = 0; // 1-based line on which the record starts
    QStringList fields;
};

// Splits `text` into records. Unquoted fields lose their surrounding blanks;
// quoted fields are kept as written. Empty lines give no record. False with
// the line and reason of the first malformed record.
[[nodiscard]] INITDATBLK_EXPORT bool parseCsv(const QString &text, QList<CsvRecord> *records,
                                              int *errorLine, QString *error);

// One field as parseCsv reads it back: quoted when it holds a comma, quote,
// line break or surrounding blanks.
INITDATBLK_EXPORT QString csvField(const QString &value);
// csvField(value) appended to `out`.
INITDATBLK_EXPORT void appendCsvField(QString *out, const QString &value);

} // namespace initdat
