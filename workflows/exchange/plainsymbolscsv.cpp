// The symbols file read on its bytes, for the common file: ASCII, well
// formed, every symbol taken, names in order.
#include "workflows/exchange/symbolscsv.h"

#include "common/asciibytes.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace initdat {

namespace {

// The white space of QChar::isSpace in ASCII, which the text reader trims.
bool isSpaceByte(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// True for a byte above the comma: no separator, quote or line break.
bool isAfterComma(char c)
{
    return static_cast<unsigned char>(c) > ',';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// What checkSymbol takes of an ASCII symbol: a name a page line can use and
// not of V address form, and a text with more than white space.
bool isPlainSymbol(const char *name, int nameSize, const char *text, int textSize)
{
    if (nameSize == 0 || !isNameStart(name[0]))
        return false;
    bool digitsOnly = nameSize >= 3;
    for (int i = 1; i < nameSize; ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (!digit && !isNameStart(name[i]))
            return false;
        digitsOnly = digitsOnly && (i == 1 || digit);
    }
    const char width = nameSize >= 3 ? char(name[1] & ~0x20) : 0;
    if (digitsOnly && (name[0] == 'V' || name[0] == 'v') &&
        (width == 'B' || width == 'W' || width == 'D'))
        return false;
    for (int i = 0; i < textSize; ++i) {
        if (!isSpaceByte(text[i]))
            return true;
    }
    return false;
}

// Reads records as CsvCursor does, on ASCII bytes; false at anything it
// would report.
class PlainCsv
{
public:
    explicit PlainCsv(const QByteArray &bytes)
        : m_at(bytes.constData()), m_end(bytes.constData() + bytes.size())
    {
    }

    // The next record that is not an empty line: true with fields() set;
    // false at the end (done() true) or at a malformed record.
    bool next()
    {
        while (m_at < m_end) {
            m_count = 0;
            m_scratchUsed = 0;
            if (!readRecord())
                return false;
            if (m_count != 1 || m_fields[0].size != 0 || m_quoted)
                return true;
        }
        m_done = true;
        return false;
    }
    bool done() const { return m_done; }
    int count() const { return m_count; }
    const char *data(int i) const { return m_fields[i].data; }
    int size(int i) const { return m_fields[i].size; }

private:
    struct Field {
        const char *data;
        int size;
    };

    bool lineEndAt(const char *p) const
    {
        return *p == '\n' || (*p == '\r' && p + 1 < m_end && p[1] == '\n');
    }

    bool readRecord()
    {
        for (;;) {
            if (!readField())
                return false;
            if (m_at >= m_end)
                return true;
            if (*m_at == ',') {
                ++m_at;
                continue;
            }
            m_at += *m_at == '\r' ? 2 : 1;
            return true;
        }
    }

    void store(const char *data, int size) { m_fields[m_count++] = {data, size}; }

    bool readField()
    {
        // Three fields at most make a symbol; more is a fault that the text
        // reader reports.
        if (m_count == 3)
            return false;
        const char *start = m_at;
        while (start < m_end && (*start == ' ' || *start == '\t'))
            ++start;
        if (start < m_end && *start == '"') {
            m_at = start + 1;
            m_quoted = true;
            return readQuoted();
        }
        m_quoted = false;
        const char *end = start;
        for (;; ++end) {
            // Letters and digits, most of any field, come after all three.
            while (end < m_end && isAfterComma(*end))
                ++end;
            if (end >= m_end || *end == ',' || lineEndAt(end))
                break;
        }
        m_at = end;
        while (start < end && isSpaceByte(*start))
            ++start;
        while (end > start && isSpaceByte(end[-1]))
            --end;
        store(start, int(end - start));
        return true;
    }

    // A quoted field without doubled quotes lies in the bytes as it is; one
    // with them is copied without the second quote of each pair.
    bool readQuoted()
    {
        const char *from = m_at;
        const char *quote = static_cast<const char *>(std::memchr(from, '"', size_t(m_end - from)));
        bool doubled = false;
        std::string *copy = nullptr;
        for (;;) {
            if (!quote)
                return false;
            doubled = quote + 1 < m_end && quote[1] == '"';
            if (!doubled)
                break;
            if (!copy) {
                copy = &m_scratch[m_scratchUsed++];
                copy->clear();
            }
            copy->append(from, size_t(quote + 1 - from));
            from = quote + 2;
            quote = static_cast<const char *>(std::memchr(from, '"', size_t(m_end - from)));
        }
        m_at = quote + 1;
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t'))
            ++m_at;
        if (m_at < m_end && *m_at != ',' && !lineEndAt(m_at))
            return false;
        if (copy) {
            copy->append(from, size_t(quote - from));
            store(copy->data(), int(copy->size()));
        } else {
            store(from, int(quote - from));
        }
        return true;
    }

    const char *m_at;
    const char *m_end;
    Field m_fields[3] = {};
    int m_count = 0;
    bool m_quoted = false;
    bool m_done = false;
    std::string m_scratch[3];
    int m_scratchUsed = 0;
};

bool isPlainHeader(const PlainCsv &csv)
{
    static const char *const names[] = {"name", "text", "comment"};
    if (csv.count() != 2 && csv.count() != 3)
        return false;
    for (int i = 0; i < csv.count(); ++i) {
        const char *data = csv.data(i);
        int size = csv.size(i);
        // A quoted header name is trimmed too.
        while (size > 0 && isSpaceByte(*data)) {
            ++data;
            --size;
        }
        while (size > 0 && isSpaceByte(data[size - 1]))
            --size;
        if (size != int(std::strlen(names[i])))
            return false;
        for (int j = 0; j < size; ++j) {
            if ((data[j] | 0x20) != names[i][j])
                return false;
        }
    }
    return true;
}

} // namespace

bool parsePlainSymbolsCsv(const QByteArray &bytes, PrjSymbolTable *table)
{
    if (!common::isAsciiBytes(bytes.constData(), size_t(bytes.size())))
        return false;
    PlainCsv csv(bytes);
    if (!csv.next() || !isPlainHeader(csv))
        return false;
    // Room for all fields; a line of the common file has some 50 bytes.
    table->reserve(bytes.size() / 32, bytes.size());
    while (csv.next()) {
        const int count = csv.count();
        if (count < 2 || !isPlainSymbol(csv.data(0), csv.size(0), csv.data(1), csv.size(1)))
            return false;
        // Names in the order of their bytes: none comes twice.
        if (table->size() > 0) {
            const PrjSymbolUtf8 last = table->at(table->size() - 1);
            const int common = std::min(last.nameSize, csv.size(0));
            const int order = std::memcmp(last.name, csv.data(0), size_t(common));
            if (order > 0 || (order == 0 && last.nameSize >= csv.size(0)))
                return false;
        }
        table->append(csv.data(0), csv.size(0), csv.data(1), csv.size(1),
                      count == 3 ? csv.data(2) : "", count == 3 ? csv.size(2) : 0);
    }
    return csv.done();
}

} // namespace initdat
