#include "syntax/numberliteral.h"

#include "block/blockformat.h"
#include "common/byteorder.h"
#include "common/hexdigits.h"
#include "syntax/errorcodes.h"
#include "syntax/realnarrowing.h"

#include <charconv>
#include <cmath>

namespace numberliteral {
namespace {

constexpr quint64 beyond32 = quint64(1) << 33; // any magnitude above every limit

// The value of the digit `u` in `base`, or -1. The base is a template
// argument, so that a decimal or binary digit costs a subtraction and a
// comparison.
template <int base> int digitValue(ushort u)
{
    if (base <= 10) {
        const int v = int(u) - '0';
        return v >= 0 && v < base ? v : -1;
    }
    const int v = common::hexDigitValue(u);
    return v < base ? v : -1;
}

// The digits of `base` at s[0..n); false for an empty run or any other
// character. A value beyond 32 bits is held as `beyond32`.
template <int base> bool readDigits(const QChar *s, int n, quint64 *value)
{
    if (n <= 0)
        return false;
    quint64 v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = digitValue<base>(s[i].unicode());
        if (d < 0)
            return false;
        v = v * quint64(base) + quint64(d);
        if (v >= beyond32)
            v = beyond32;
    }
    *value = v;
    return true;
}

struct Width {
    int bytes;
    quint64 unsignedMax;
    qint64 signedMin;
    qint64 signedMax;
    uchar binaryTag, hexTag, unsignedTag, signedTag;
};

const Width &widthOf(int widthCode)
{
    using namespace blockformat;
    static const Width byteWidth{
        1, 0xFF, -128, 127, TagByteBinary, TagByteHex, TagByteUnsigned, TagByteSigned};
    static const Width wordWidth{2,          0xFFFF,          -32768,       32767, TagWordBinary,
                                 TagWordHex, TagWordUnsigned, TagWordSigned};
    static const Width doubleWordWidth{
        4,           0xFFFFFFFFu,      -2147483648LL, 2147483647LL, TagDWordBinary,
        TagDWordHex, TagDWordUnsigned, TagDWordSigned};
    if (widthCode == InitDatByte)
        return byteWidth;
    if (widthCode == InitDatWord)
        return wordWidth;
    return doubleWordWidth;
}

bool hasPrefix(const QChar *s, int n, const char *prefix, int length)
{
    if (n < length)
        return false;
    for (int i = 0; i < length; ++i) {
        if (s[i].unicode() != ushort(prefix[i]))
            return false;
    }
    return true;
}

// A real at a double-word address: the text to the nearest double, then
// narrowed to single precision, refusing what rounds beyond the largest real
// and a value that is not zero but would be stored as zero. Texts the double
// conversion does not take whole (a leading '+' aside) go the general way.
Result encodeReal(const QChar *s, int n, unsigned char bytes[4], unsigned char *tag)
{
    char text[64];
    int length = 0;
    for (int i = s[0] == QLatin1Char('+') ? 1 : 0; i < n; ++i) {
        const ushort u = s[i].unicode();
        if (u >= 0x80 || length == int(sizeof text))
            return General;
        text[length++] = char(u);
    }
    double d = 0;
    const std::from_chars_result read = std::from_chars(text, text + length, d);
    if (read.ec != std::errc() || read.ptr != text + length || !std::isfinite(d))
        return General;
    quint32 bits = 0;
    if (!syntax::narrowsToSingleBits(d, &bits))
        return DoesNotFit;
    *tag = blockformat::TagReal;
    common::putBigEndian(bits, 4, bytes);
    return Fits;
}

// INF, +INF and -INF: an infinity at a double-word address, too wide for any
// other.
Result encodeInfinity(const QChar *s, int n, int widthCode, unsigned char bytes[4],
                      unsigned char *tag)
{
    const bool sign = s[0] == QLatin1Char('+') || s[0] == QLatin1Char('-');
    if (!hasPrefix(s + (sign ? 1 : 0), n - (sign ? 1 : 0), "INF", 3) || n != (sign ? 4 : 3))
        return General;
    if (widthCode == InitDatByte || widthCode == InitDatWord)
        return DoesNotFit;
    *tag = blockformat::TagReal;
    common::putBigEndian(s[0] == QLatin1Char('-') ? 0xFF800000u : 0x7F800000u, 4, bytes);
    return Fits;
}

// A number token that is neither an integer of ASCII digits nor binary or
// hexadecimal: an infinity, a real, or digits outside ASCII (General).
Result checkAndEncodeOther(const QChar *s, int n, int widthCode, unsigned char bytes[4],
                           unsigned char *tag)
{
    if (n == 0)
        return General;
    const Result infinity = encodeInfinity(s, n, widthCode, bytes, tag);
    if (infinity != General)
        return infinity;
    bool real = false;
    for (int i = 0; i < n; ++i) {
        const ushort u = s[i].unicode();
        if (u >= 0x80)
            return General;
        real = real || u == '.' || u == 'e' || u == 'E';
    }
    if (!real)
        return General;
    // A real never fits a byte or a word: their conversions take integers only.
    if (widthCode == InitDatByte || widthCode == InitDatWord)
        return DoesNotFit;
    return encodeReal(s, n, bytes, tag);
}

} // namespace

Result checkAndEncode(const QChar *s, int n, int widthCode, unsigned char bytes[4], int *count,
                      unsigned char *tag)
{
    const Result integer = checkAndEncodeInteger(s, n, widthCode, bytes, count, tag);
    if (integer != General)
        return integer;
    *count = 4;
    return checkAndEncodeOther(s, n, widthCode, bytes, tag);
}

Result checkAndEncodeInteger(const QChar *s, int n, int widthCode, unsigned char bytes[4],
                             int *count, unsigned char *tag)
{
    const Width &w = widthOf(widthCode);
    *count = w.bytes;
    quint64 magnitude = 0;
    if (hasPrefix(s, n, "2#", 2) || hasPrefix(s, n, "16#", 3)) {
        const bool binary = s[0] == QLatin1Char('2');
        const int skip = binary ? 2 : 3;
        if (!(binary ? readDigits<2>(s + skip, n - skip, &magnitude)
                     : readDigits<16>(s + skip, n - skip, &magnitude)))
            return General;
        if (magnitude > w.unsignedMax)
            return DoesNotFit;
        *tag = binary ? w.binaryTag : w.hexTag;
        common::putBigEndian(magnitude, w.bytes, bytes);
        return Fits;
    }
    const bool sign = n > 0 && (s[0] == QLatin1Char('+') || s[0] == QLatin1Char('-'));
    if (!readDigits<10>(s + (sign ? 1 : 0), n - (sign ? 1 : 0), &magnitude))
        return General;
    if (!sign) {
        if (magnitude > w.unsignedMax)
            return DoesNotFit;
        *tag = w.unsignedTag;
        common::putBigEndian(magnitude, w.bytes, bytes);
        return Fits;
    }
    const qint64 value = s[0] == QLatin1Char('-') ? -qint64(magnitude) : qint64(magnitude);
    if (value < w.signedMin || value > w.signedMax)
        return DoesNotFit;
    *tag = w.signedTag;
    common::putBigEndian(quint64(value), w.bytes, bytes);
    return Fits;
}

} // namespace numberliteral
