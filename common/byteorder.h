// Multi-byte integers in a byte buffer, most or least significant byte first,
// for the value bytes, the block and the page record. Fixed widths go through
// Qt's byte-order functions (the byte cursor reads with them directly); these
// add the widths a value tag chooses and the appends to a QByteArray. The
// conversions the project services provide for a value and the block header
// are not repeated here: their callers keep using them.
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace common {

// The low `count` bytes of `value` (at most 8), most significant first.
inline void putBigEndian(quint64 value, int count, unsigned char *out)
{
    for (int i = 0; i < count; ++i)
        out[i] = uchar(value >> (8 * (count - 1 - i)));
}

// `count` bytes (at most 4), most significant first, as one number.
inline quint32 getBigEndian(const unsigned char *bytes, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

template <typename T> void appendBigEndian(QByteArray &out, T value)
{
    const T ordered = qToBigEndian(value);
    out.append(reinterpret_cast<const char *>(&ordered), int(sizeof ordered));
}

template <typename T> void appendLittleEndian(QByteArray &out, T value)
{
    const T ordered = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&ordered), int(sizeof ordered));
}

} // namespace common
