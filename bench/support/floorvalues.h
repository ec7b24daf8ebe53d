// What both floors share: reading a big-endian number of the V image and
// rendering a value in the form its tag records with one conversion, the way
// a page line writes it back (a real keeps a "." or an exponent, infinities
// are INF), so that the rendered pages compile to the same block.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

inline quint32 readBigEndian(const uchar *p, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | p[i];
    return value;
}

// Writes the value's text at `out` (40 bytes are room enough) and returns its end.
inline char *putNumber(char *out, uchar tag, const uchar *bytes, int width)
{
    const quint32 value = readBigEndian(bytes, width);
    char *end = out + 40;
    switch (tag) {
    case 1:
    case 9:
    case 19:
        out = std::copy_n("2#", 2, out);
        return std::to_chars(out, end, value, 2).ptr;
    case 2:
    case 10:
    case 20:
        out = std::copy_n("16#", 3, out);
        return std::to_chars(out, end, value, 16).ptr;
    case 4:
    case 12:
    case 22: {
        const int shift = 32 - 8 * width;
        const qint32 signedValue = qint32(value << shift) >> shift;
        if (signedValue >= 0)
            *out++ = '+';
        return std::to_chars(out, end, signedValue).ptr;
    }
    case 23: {
        float real = 0;
        std::memcpy(&real, &value, sizeof real);
        if (std::isinf(real))
            return std::copy_n(real < 0 ? "-INF" : "INF", real < 0 ? 4 : 3, out);
        char *realEnd = std::to_chars(out, end, real).ptr;
        if (std::find_if(out, realEnd, [](char c) { return c == '.' || c == 'e'; }) == realEnd)
            realEnd = std::copy_n(".0", 2, realEnd);
        return realEnd;
    }
    default:
        return std::to_chars(out, end, value).ptr;
    }
}
