#include "workflows/exchange/csvreader.h"

#include <cstring>

namespace initdat {
namespace {

bool isBlank(ushort c)
{
    return c == ' ' || c == '\t';
}

// A field of the text without its surrounding white space (as
// QString::trimmed takes it): never null, even when empty.
QString trimmedField(const QChar *begin, const QChar *end)
{
    while (begin < end && begin->isSpace())
        ++begin;
    while (end > begin && (end - 1)->isSpace())
        --end;
    return QString(begin, int(end - begin));
}

} // namespace

CsvCursor::CsvCursor(const QString &text) : m_data(text.constData()), m_size(text.size()) {}

bool CsvCursor::next()
{
    while (m_pos < m_size && m_error.isEmpty()) {
        m_recordLine = m_line;
        m_fields.resize(0);
        if (!readRecord())
            return false;
        const bool emptyLine =
            m_fields.size() == 1 && m_fields.first().isEmpty() && !m_lastFieldQuoted;
        if (!emptyLine)
            return true;
    }
    return false;
}

// A line end is a line feed or a carriage return right before one.
bool CsvCursor::readRecord()
{
    for (;;) {
        if (!readField())
            return false;
        if (m_pos >= m_size)
            return true;
        const ushort c = m_data[m_pos].unicode();
        if (c == '\n' || c == '\r') {
            // readField stops at a carriage return only before a line feed.
            m_pos += c == '\r' ? 2 : 1;
            ++m_line;
            return true;
        }
        // readField stops only at a comma, a line end or the end.
        ++m_pos;
    }
}

bool CsvCursor::readField()
{
    int start = m_pos;
    while (start < m_size && isBlank(m_data[start].unicode()))
        ++start;
    if (start < m_size && m_data[start] == QLatin1Char('"')) {
        m_pos = start + 1;
        m_lastFieldQuoted = true;
        return readQuoted();
    }
    m_lastFieldQuoted = false;
    int pos = start;
    for (; pos < m_size; ++pos) {
        // Letters and digits, most of any field, come after all three.
        const ushort c = m_data[pos].unicode();
        if (c > ',')
            continue;
        if (c == ',' || c == '\n' ||
            (c == '\r' && pos + 1 < m_size && m_data[pos + 1] == QLatin1Char('\n')))
            break;
    }
    m_pos = pos;
    m_fields.append(trimmedField(m_data + start, m_data + pos));
    return true;
}

// Reads from after the opening quote to the separator after the closing
// one. The text between two quotes is taken whole; only a doubled quote
// makes the field a copy in pieces.
bool CsvCursor::readQuoted()
{
    QString field;
    for (;;) {
        int quote = m_pos;
        while (quote < m_size && m_data[quote] != QLatin1Char('"')) {
            if (m_data[quote] == QLatin1Char('\n'))
                ++m_line;
            ++quote;
        }
        if (quote >= m_size) {
            m_error = QStringLiteral("a quoted field is not closed");
            return false;
        }
        const bool doubled = quote + 1 < m_size && m_data[quote + 1] == QLatin1Char('"');
        const int end = doubled ? quote + 1 : quote;
        // An empty quoted field stays a null string, as it always read.
        if (end > m_pos) {
            if (field.isNull() && !doubled)
                field = QString(m_data + m_pos, end - m_pos);
            else
                field.append(m_data + m_pos, end - m_pos);
        }
        m_pos = quote + (doubled ? 2 : 1);
        if (!doubled)
            break;
    }
    while (m_pos < m_size && isBlank(m_data[m_pos].unicode()))
        ++m_pos;
    if (m_pos < m_size) {
        const ushort c = m_data[m_pos].unicode();
        const bool lineEnd = c == '\n' || (c == '\r' && m_pos + 1 < m_size &&
                                           m_data[m_pos + 1] == QLatin1Char('\n'));
        if (c != ',' && !lineEnd) {
            m_error = QStringLiteral("unexpected text after a closing quote");
            return false;
        }
    }
    m_fields.append(field);
    return true;
}

bool parseCsv(const QString &text, QList<CsvRecord> *records, int *errorLine, QString *error)
{
    records->clear();
    CsvCursor cursor(text);
    while (cursor.next()) {
        CsvRecord record;
        record.line = cursor.line();
        record.fields = QStringList::fromVector(cursor.fields());
        records->append(record);
    }
    if (!cursor.failed())
        return true;
    *errorLine = cursor.line();
    *error = cursor.error();
    return false;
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
    const QChar *c = value.constData();
    const QChar *const end = c + value.size();
    for (; c != end; ++c) {
        // All four are below the first letter and digit.
        const ushort u = c->unicode();
        if (u <= ',' && (u == ',' || u == '"' || u == '\n' || u == '\r'))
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
    // Runs between quotes are copied whole; each quote is written twice.
    const QChar *const begin = value.constData();
    const int size = value.size();
    int from = 0;
    for (int i = 0; i < size; ++i) {
        if (begin[i] == QLatin1Char('"')) {
            out->append(begin + from, i + 1 - from);
            from = i;
        }
    }
    out->append(begin + from, size - from);
    out->append(QLatin1Char('"'));
}

namespace {

// The white space at either end that QChar::isSpace sees in ASCII.
bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Eight bytes at a time: the top bit of each byte of the result is set
// where the byte equals `c` (and possibly above such a byte, which does not
// matter for a test of any).
quint64 bytesEqual(quint64 word, char c)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    const quint64 x = word ^ (ones * static_cast<unsigned char>(c));
    return (x - ones) & ~x;
}

// Whether the bytes hold a comma, quote or line break, and whether all of
// them are ASCII.
void scanField(const char *data, int size, bool *special, bool *ascii)
{
    constexpr quint64 high = 0x8080808080808080ULL;
    quint64 any = 0;
    quint64 found = 0;
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        any |= word;
        found |= bytesEqual(word, ',') | bytesEqual(word, '"') | bytesEqual(word, '\n') |
                 bytesEqual(word, '\r');
    }
    bool tail = false;
    for (; i < size; ++i) {
        const char c = data[i];
        any |= static_cast<unsigned char>(c);
        tail = tail || c == ',' || c == '"' || c == '\n' || c == '\r';
    }
    // A byte of 0x80 or more can make bytesEqual report one that is not
    // there; such text takes the decoding way below, which looks again.
    *ascii = (any & high) == 0;
    *special = tail || (found & high) != 0;
}

} // namespace

void appendCsvFieldUtf8(QByteArray *out, const char *data, int size)
{
    bool ascii = true;
    bool special = false;
    scanField(data, size, &special, &ascii);
    const bool quote =
        special || (size > 0 && (isAsciiSpace(data[0]) || isAsciiSpace(data[size - 1])));
    // Other text is quoted by its characters (Unicode blanks at its ends)
    // and written as its text encodes.
    if (!ascii) {
        QString field;
        appendCsvField(&field, QString::fromUtf8(data, size));
        out->append(field.toUtf8());
        return;
    }
    if (!quote) {
        out->append(data, size);
        return;
    }
    out->append('"');
    // Runs between quotes are copied whole; each quote is written twice.
    int from = 0;
    for (int i = 0; i < size; ++i) {
        if (data[i] == '"') {
            out->append(data + from, i + 1 - from);
            from = i;
        }
    }
    out->append(data + from, size - from);
    out->append('"');
}

} // namespace initdat
