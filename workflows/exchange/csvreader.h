// Records of a comma-separated file: fields separated by commas, records by
// line feeds (CRLF accepted), double quotes around a field that holds commas,
// quotes or line breaks, and "" for a quote inside such a field.
#pragma once

#include "common/initdatexport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace initdat {

struct CsvRecord {
    int line = 0; // 1-based line on which the record starts
    QStringList fields;
};

// Reads the records of a text one at a time, in one pass over its characters
// and without a list of all records. Unquoted fields lose their surrounding
// white space; quoted fields are kept as written (an empty quoted field is a
// null string, an empty unquoted one an empty string). Empty lines give no
// record. The text must outlive the cursor.
class INITDATBLK_EXPORT CsvCursor
{
public:
    explicit CsvCursor(const QString &text);

    // Steps to the next record: true with fields() and line() describing it;
    // false at the end of the text, or at a malformed record, which sets
    // failed(), line() and error().
    bool next();
    const QVector<QString> &fields() const { return m_fields; }
    int line() const { return m_recordLine; }
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    bool readRecord();
    bool readField();
    bool readQuoted();

    const QChar *m_data;
    int m_size;
    int m_pos = 0;
    int m_line = 1;
    int m_recordLine = 0;
    bool m_lastFieldQuoted = false;
    QVector<QString> m_fields;
    QString m_error;
};

// Splits `text` into records as CsvCursor reads them. False with the line
// and reason of the first malformed record.
[[nodiscard]] INITDATBLK_EXPORT bool parseCsv(const QString &text, QList<CsvRecord> *records,
                                              int *errorLine, QString *error);

// One field as parseCsv reads it back: quoted when it holds a comma, quote,
// line break or surrounding blanks.
INITDATBLK_EXPORT QString csvField(const QString &value);
// csvField(value) appended to `out`.
INITDATBLK_EXPORT void appendCsvField(QString *out, const QString &value);
// The UTF-8 of csvField(value) appended to `out`, for a value given as UTF-8
// (bytes that are not UTF-8 are read as QString::fromUtf8 reads them). An
// ASCII value, the common case, is copied as it is without being decoded.
INITDATBLK_EXPORT void appendCsvFieldUtf8(QByteArray *out, const char *data, int size);

} // namespace initdat
