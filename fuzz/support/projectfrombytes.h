// Turns fuzz input bytes into a data page project that compiles: pages with
// names and passwords, lines at ascending addresses that never overlap, and
// values of every width and literal form (every value type tag), strings with
// every escape. The bytes only steer the choices, so every input gives a
// valid project and mutations change its shape rather than break it.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace projectfrombytes {

struct Page {
    QString name;
    QStringList lines;
    QString password; // empty: none
};

// Hands out the input bytes one at a time; 0 once they are used up.
class ByteSource
{
public:
    ByteSource(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    unsigned byte() { return m_pos < m_size ? m_data[m_pos++] : 0u; }
    // A number from 0 to n - 1.
    unsigned pick(unsigned n) { return n ? byte() % n : 0; }
    quint32 word32()
    {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | byte();
        return v;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

inline QString format(const char *pattern, long long value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return QString::fromLatin1(text);
}

// String characters and escapes with the bytes each stands for.
inline QString stringPiece(ByteSource &in, int *bytes)
{
    static const char *const pieces[] = {"A",   "z",   "7",   " ",   ",",   "//", "$$",
                                         "$'",  "$\"", "$N",  "$l",  "$T",  "$r", "$P",
                                         "$00", "$1f", "$41", "$ff", "$80", "a b"};
    const unsigned k = in.pick(sizeof pieces / sizeof pieces[0] + 1);
    if (k == sizeof pieces / sizeof pieces[0]) {
        *bytes = 2; // one character, two bytes in UTF-8
        return QString::fromUtf8("\xC3\xA4");
    }
    const QString piece = QString::fromLatin1(pieces[k]);
    *bytes = piece.startsWith(QLatin1Char('$')) ? 1 : piece.size();
    return piece;
}

// `count` string bytes between quotes.
inline QString quoted(ByteSource &in, int count, QChar quote)
{
    QString inner;
    int made = 0;
    while (made < count) {
        int bytes = 0;
        QString piece = stringPiece(in, &bytes);
        if (made + bytes > count) {
            piece = QStringLiteral("x");
            bytes = 1;
        }
        inner += piece;
        made += bytes;
    }
    return quote + inner + quote;
}

inline QString realLiteral(ByteSource &in)
{
    switch (in.pick(4)) {
    case 0:
        return QStringList{QStringLiteral("INF"), QStringLiteral("+INF"), QStringLiteral("-INF")}
            .at(int(in.pick(3)));
    case 1:
        return format("%lld.5", qint64(qint16(in.word32())));
    default: {
        quint32 bits = in.word32();
        if ((bits & 0x7F800000u) == 0x7F800000u)
            bits &= 0xBFFFFFFFu; // no infinity or NaN from bits: those have literals of their own
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        char text[64];
        std::snprintf(text, sizeof text, in.pick(2) ? "%#.9G" : "%#.9g", double(value));
        QString literal = QString::fromLatin1(text);
        if (literal.endsWith(QLatin1Char('.')))
            literal += QLatin1Char('0');
        return literal;
    }
    }
}

// One value of a line of width code `width`; `*size` gets the bytes it occupies.
inline QString valueLiteral(ByteSource &in, int width, bool last, int *size)
{
    const quint32 max = width == 0 ? 0xFFu : width == 1 ? 0xFFFFu : 0xFFFFFFFFu;
    const quint32 v = in.word32() & max;
    *size = 1 << width;
    switch (in.pick(width == 2 ? 7 : 6)) {
    case 0:
        return QStringLiteral("2#") + QString::number(v, 2);
    case 1:
        return format(in.pick(2) ? "16#%llX" : "16#%llx", v);
    case 2:
        return QString::number(v);
    case 3: {
        const qint64 half = qint64(max / 2) + 1;
        const qint64 s = qint64(v) - half;
        return s >= 0 ? format("+%lld", s) : format("%lld", s);
    }
    case 4:
        if (width == 0) {
            if (in.pick(2)) {
                // An empty '' occupies nothing: only as the last value of a
                // line, so that no two values start at one address.
                const int n = int(in.pick(7)) + (last ? 0 : 1);
                *size = n;
                return quoted(in, n, QLatin1Char('\''));
            }
            const int n = int(in.pick(9));
            *size = 1 + n;
            return quoted(in, n, QLatin1Char('"'));
        }
        return quoted(in, *size, QLatin1Char('\''));
    case 5:
        return QString::number(v & 0x7F);
    default:
        return realLiteral(in);
    }
}

// Pages whose lines assign V bytes at ascending addresses, each byte at most
// once, within `vAreaSize` bytes; lines land on the pages in input order.
inline QVector<Page> generate(ByteSource &in, int vAreaSize)
{
    QVector<Page> pages(1 + int(in.pick(4)));
    for (int p = 0; p < pages.size(); ++p) {
        pages[p].name = QStringLiteral("PAGE%1").arg(p);
        if (in.pick(3) == 0)
            pages[p].password = format("pw%lld", in.pick(1000));
    }
    static const char *const prefixes[] = {"VB", "VW", "VD"};
    int address = int(in.pick(4));
    while (!in.empty()) {
        const int width = int(in.pick(3));
        const int valueCount = 1 + int(in.pick(4));
        QStringList values;
        int end = address;
        for (int i = 0; i < valueCount; ++i) {
            int size = 0;
            values.append(valueLiteral(in, width, i == valueCount - 1, &size));
            end += size;
        }
        if (end > vAreaSize)
            break;
        QString line = QLatin1String(prefixes[width]) + QString::number(address) +
                       QLatin1Char(' ') +
                       values.join(in.pick(2) ? QStringLiteral(", ") : QStringLiteral(" "));
        if (in.pick(4) == 0)
            line += QStringLiteral(" // comment");
        pages[int(in.pick(unsigned(pages.size())))].lines.append(line);
        // A line of one empty '' occupies nothing: the next starts behind it.
        address = end + int(in.pick(3)) + (end == address ? 1 : 0);
    }
    return pages;
}

} // namespace projectfrombytes
