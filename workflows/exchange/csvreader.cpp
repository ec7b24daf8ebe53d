#include "workflows/exchange/csvreader.h"

namespace initdat {
namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isLineEnd(const QString &text, int pos)
{
    return text.at(pos) == QLatin1Char('\n') ||
           (text.at(pos) == QLatin1Char('\r') && pos + 1 < text.size() &&
            text.at(pos + 1) == QLatin1Char('\n'));
}

// Steps over a line end at `pos` (LF or CRLF).
int skipLineEnd(const QString &text, int pos)
{
    return text.at(pos) == QLatin1Char('\r') ? pos + 2 : pos + 1;
}

class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) {}

    bool run(QList<CsvRecord> *records, int *errorLine, QString *error)
    {
        while (m_pos < m_text.size()) {
            CsvRecord record;
            record.line = m_line;
            if (!readRecord(&record.fields)) {
                *errorLine = record.line;
                *error = m_error;
                return false;
            }
            const bool emptyLine =
                record.fields.size() == 1 && record.fields.first().isEmpty() && !m_lastFieldQuoted;
            if (!emptyLine)
                records->append(record);
        }
        return true;
    }

private:
    bool readRecord(QStringList *fields)
    {
        for (;;) {
            QString field;
            if (!readField(&field))
                return false;
            fields->append(field);
            if (m_pos >= m_text.size())
                return true;
            if (isLineEnd(m_text, m_pos)) {
                m_pos = skipLineEnd(m_text, m_pos);
                ++m_line;
                return true;
            }
            // readField stops only at a comma, a line end or the end.
            ++m_pos;
        }
    }

    bool readField(QString *field)
    {
        int start = m_pos;
        while (start < m_text.size() && isBlank(m_text.at(start)))
            ++start;
        if (start < m_text.size() && m_text.at(start) == QLatin1Char('"')) {
            m_pos = start + 1;
            m_lastFieldQuoted = true;
            return readQuoted(field);
        }
        m_lastFieldQuoted = false;
        while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char(',') &&
               !isLineEnd(m_text, m_pos))
            ++m_pos;
        *field = m_text.mid(start, m_pos - start).trimmed();
        return true;
    }

    bool readQuoted(QString *field)
    {
        for (;;) {
            if (m_pos >= m_text.size()) {
                m_error = QStringLiteral("a quoted field is not closed");
                return false;
            }
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('\n'))
                ++m_line;
            if (c != QLatin1Char('"')) {
                field->append(c);
                continue;
            }
            if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('"')) {
                field->append(c);
                ++m_pos;
                continue;
            }
            break;
        }
        while (m_pos < m_text.size() && isBlank(m_text.at(m_pos)))
            ++m_pos;
        if (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char(',') &&
            !isLineEnd(m_text, m_pos)) {
            m_error = QStringLiteral("unexpected text after a closing quote");
            return false;
        }
        return true;
    }

    const QString &m_text;
    int m_pos = 0;
    int m_line = 1;
    bool m_lastFieldQuoted = false;
    QString m_error;
};

} // namespace

bool parseCsv(const QString &text, QList<CsvRecord> *records, int *errorLine, QString *error)
{
    records->clear();
    return Parser(text).run(records, errorLine, error);
}

namespace {

// A field is quoted when it holds a separator, a quote or a line break, or
// starts or ends with white space (which a reader would trim).
bool needsQuotes(const QString &value)
{
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace())
        return true;
    for (const QChar c : value) {
        const ushort u = c.unicode();
        if (u == ',' || u == '"' || u == '\n' || u == '\r')
            return true;
    }
    return false;
}

} // namespace

QString csvField(const QString &value)
{
    QString field;
    appendCsvField(&field, value);
    return field;
}

void appendCsvField(QString *out, const QString &value)
{
    if (!needsQuotes(value)) {
        out->append(value);
        return;
    }
    out->append(QLatin1Char('"'));
    for (const QChar c : value) {
        if (c == QLatin1Char('"'))
            out->append(QLatin1Char('"'));
        out->append(c);
    }
    out->append(QLatin1Char('"'));
}

} // namespace initdat
