#include "decompile/valueformatter.h"

#include "block/blockformat.h"
#include "block/blockreader.h"
#include "common/byteorder.h"
#include "common/hexdigits.h"
#include "decompile/localpiece.h"
#include "syntax/realnarrowing.h"

#include <prjconvert.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

// Every text is written straight into a small character buffer and appended
// to the page text once per value: no printf parsing, no temporary QString
// per number. The texts are those of the C printf conversions that describe
// them ("%02X", "%X", "%llu", "%+d", "%#.7G" in the C locale).
namespace valueformatter {
namespace {

// Longest number text: a real "-1.23456789E+38" or 32 binary digits with
// "2#"; a piece adds "\nVD65535    " in front.
constexpr int pieceCapacity = 64;

char *putBinary(char *out, quint32 value)
{
    *out++ = '2';
    *out++ = '#';
    if (value == 0) {
        *out++ = '0';
        return out;
    }
    int top = 31;
    while (!(value >> top))
        --top;
    for (int bit = top; bit >= 0; --bit)
        *out++ = char('0' + ((value >> bit) & 1u));
    return out;
}

// "16#" and upper-case hexadecimal digits, at least `minDigits` of them.
char *putHex(char *out, quint32 value, int minDigits)
{
    *out++ = '1';
    *out++ = '6';
    *out++ = '#';
    int count = 1;
    while (count < 8 && (value >> (4 * count)) != 0)
        ++count;
    if (count < minDigits)
        count = minDigits;
    for (int i = count - 1; i >= 0; --i)
        *out++ = common::upperHexDigits[(value >> (4 * i)) & 0xFu];
    return out;
}

char *putUnsigned(char *out, quint32 value)
{
    return std::to_chars(out, out + 10, value).ptr;
}

// A sign always: the page syntax wants "+5", where "%d" would give "5".
char *putSigned(char *out, qint32 value)
{
    if (value >= 0)
        *out++ = '+';
    return std::to_chars(out, out + 11, value).ptr;
}

// `value` (finite) as "%#.<precision>G" writes it: `precision` significant
// digits, point and trailing zeros kept, exponent form when the decimal
// exponent X after rounding is below -4 or not below the precision. Both
// forms round at the same digit (when rounding carries into a new power of
// ten, the digits are 1 and zeros either way), so the fixed form is laid out
// from the digits of the exponent form.
char *putG(char *out, double value, int precision)
{
    char sci[40];
    const char *end =
        std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, precision - 1)
            .ptr;
    const char *p = sci;
    if (*p == '-')
        *out++ = *p++;
    // p: "d.ddddddde+XX"
    char digits[16];
    digits[0] = p[0];
    std::memcpy(digits + 1, p + 2, size_t(precision - 1));
    const char *e = p + 1 + precision;
    int exponent = 0;
    std::from_chars(e + 2, end, exponent);
    if (e[1] == '-')
        exponent = -exponent;
    if (exponent < -4 || exponent >= precision) {
        std::memcpy(out, p, size_t(end - p));
        out[e - p] = 'E';
        return out + (end - p);
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = exponent; i < -1; ++i)
            *out++ = '0';
        std::memcpy(out, digits, size_t(precision));
        return out + precision;
    }
    std::memcpy(out, digits, size_t(exponent) + 1);
    out += exponent + 1;
    *out++ = '.';
    std::memcpy(out, digits + exponent + 1, size_t(precision - 1 - exponent));
    out += precision - 1 - exponent;
    // "1234567." keeps a bare point, which the page syntax refuses: it wants
    // digits on both sides.
    if (exponent == precision - 1)
        *out++ = '0';
    return out;
}

// True when the text reads back as the same four bytes, the way the page
// compiler reads a real: as a double, then narrowed to single precision,
// refusing values beyond the single-precision range and non-zero values
// that narrow to zero.
bool readsBackAs(const char *text, const char *end, quint32 bits)
{
    double value = 0;
    const auto parsed = std::from_chars(text, end, value);
    if (parsed.ec != std::errc() || parsed.ptr != end)
        return false;
    quint32 readBits = 0;
    return syntax::narrowsToSingleBits(value, &readBits) && readBits == bits;
}

char *putReal(char *out, quint32 bits)
{
    const float value = syntax::singleFromBits(bits);
    if (std::isnan(value))
        return putHex(out, bits, 8);
    if (std::isinf(value)) {
        return std::copy_n(value > 0 ? "+INF" : "-INF", 4, out);
    }
    // Seven digits carry most reals; the rest need eight or nine, and nine
    // carry every single-precision value, so the last text always stands.
    char *end = out;
    for (int precision = 7; precision <= 9; ++precision) {
        end = putG(out, double(value), precision);
        if (readsBackAs(out, end, bits))
            break;
    }
    return end;
}

// The text of a number tag; null for string tags and invalid tags.
char *putNumber(char *out, unsigned char tag, const unsigned char *bytes, int width)
{
    switch (tag) {
    case blockformat::TagByteBinary:
    case blockformat::TagWordBinary:
    case blockformat::TagDWordBinary:
        return putBinary(out, common::getBigEndian(bytes, width));
    case blockformat::TagByteHex:
        return putHex(out, bytes[0], 2);
    case blockformat::TagWordHex:
    case blockformat::TagDWordHex:
        return putHex(out, common::getBigEndian(bytes, width), 1);
    case blockformat::TagByteUnsigned:
    case blockformat::TagWordUnsigned:
    case blockformat::TagDWordUnsigned:
        return putUnsigned(out, common::getBigEndian(bytes, width));
    case blockformat::TagByteSigned:
        return putSigned(out, qint8(bytes[0]));
    case blockformat::TagWordSigned:
        return putSigned(out, qint16(common::getBigEndian(bytes, 2)));
    case blockformat::TagDWordSigned:
        return putSigned(out, qint32(common::getBigEndian(bytes, 4)));
    case blockformat::TagReal:
        return putReal(out, common::getBigEndian(bytes, 4));
    default:
        return nullptr;
    }
}

// The text between the quotes of a string value, and its quote; false for
// a tag that is no string.
bool stringPart(unsigned char tag, const unsigned char *bytes, int width, QString *inner,
                char *quote)
{
    *quote = '\'';
    switch (tag) {
    case blockformat::TagByteString:
        // The length byte is no part of the text.
        ++bytes;
        --width;
        *quote = '"';
        break;
    case blockformat::TagByteChars:
    case blockformat::TagWordChars:
    case blockformat::TagDWordChars:
        break;
    default:
        return false;
    }
    *inner = reConverStr(QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), width));
    return true;
}

// Appends a string value in its quotes to `text`; false (nothing appended)
// for a tag that is no string.
bool appendString(QString *text, unsigned char tag, const unsigned char *bytes, int width)
{
    QString inner;
    char quote = 0;
    if (!stringPart(tag, bytes, width, &inner, &quote))
        return false;
    text->append(QLatin1Char(quote)).append(inner).append(QLatin1Char(quote));
    return true;
}

// The escape of an ASCII byte between quotes as reConverStr writes it: the
// letter escapes, the quote and dollar escapes, printable characters as they
// are and "$hh" (lower-case digits) for the other control characters.
char *putAsciiCharacter(char *out, unsigned char byte)
{
    char letter = 0;
    switch (byte) {
    case '$':
    case '\'':
    case '"':
        letter = char(byte);
        break;
    case 0x0A:
        letter = 'N';
        break;
    case 0x0D:
        letter = 'R';
        break;
    case 0x09:
        letter = 'T';
        break;
    case 0x0C:
        letter = 'P';
        break;
    default:
        if (byte >= 0x20 && byte < 0x7F) {
            *out++ = char(byte);
            return out;
        }
        *out++ = '$';
        *out++ = common::lowerHexDigits[byte >> 4];
        *out++ = common::lowerHexDigits[byte & 0x0F];
        return out;
    }
    *out++ = '$';
    *out++ = letter;
    return out;
}

// A string of ASCII bytes in its quotes, escaped byte by byte without the
// UTF-16 detour; false (nothing appended) when a byte is not ASCII, whose
// text depends on the UTF-8 sequence it may start.
bool appendAsciiString(std::string *text, char quote, const unsigned char *bytes, int width)
{
    char escaped[3 * 255 + 2];
    if (width > 255)
        return false;
    char *out = escaped;
    *out++ = quote;
    for (int i = 0; i < width; ++i) {
        if (bytes[i] >= 0x80)
            return false;
        out = putAsciiCharacter(out, bytes[i]);
    }
    *out++ = quote;
    text->append(escaped, size_t(out - escaped));
    return true;
}

bool appendString(std::string *text, unsigned char tag, const unsigned char *bytes, int width)
{
    // ASCII strings, the usual ones, are escaped straight into the text.
    switch (tag) {
    case blockformat::TagByteString:
        // The length byte is no part of the text.
        if (width >= 1 && appendAsciiString(text, '"', bytes + 1, width - 1))
            return true;
        break;
    case blockformat::TagByteChars:
    case blockformat::TagWordChars:
    case blockformat::TagDWordChars:
        if (appendAsciiString(text, '\'', bytes, width))
            return true;
        break;
    default:
        return false;
    }
    QString inner;
    char quote = 0;
    if (!stringPart(tag, bytes, width, &inner, &quote))
        return false;
    const QByteArray local = inner.toLocal8Bit();
    text->push_back(quote);
    text->append(local.constData(), size_t(local.size()));
    text->push_back(quote);
    return true;
}

} // namespace

QString realText(quint32 bits)
{
    char text[pieceCapacity];
    return QString::fromLatin1(text, int(putReal(text, bits) - text));
}

const char *addressPrefix(unsigned char tag)
{
    switch (tag) {
    case blockformat::TagWordBinary:
    case blockformat::TagWordHex:
    case blockformat::TagWordUnsigned:
    case blockformat::TagWordSigned:
    case blockformat::TagWordChars:
        return "VW";
    case blockformat::TagDWordBinary:
    case blockformat::TagDWordHex:
    case blockformat::TagDWordUnsigned:
    case blockformat::TagDWordSigned:
    case blockformat::TagReal:
    case blockformat::TagDWordChars:
        return "VD";
    default:
        return "VB";
    }
}

QString valueText(unsigned char tag, const unsigned char *bytes, int width)
{
    char text[pieceCapacity];
    if (const char *end = putNumber(text, tag, bytes, width))
        return QString::fromLatin1(text, int(end - text));
    QString result;
    appendString(&result, tag, bytes, width);
    return result;
}

namespace {

// The start of a piece: ", " behind the value before it, or a line feed and
// the address ("\nVW10    ") for a value that starts a line.
char *putPieceStart(char *out, unsigned char tag, unsigned char continuation, int address)
{
    if (continuation == blockformat::continuationFlag) {
        *out++ = ',';
        *out++ = ' ';
        return out;
    }
    *out++ = '\n';
    out = std::copy_n(addressPrefix(tag), 2, out);
    out = std::to_chars(out, out + 11, address).ptr;
    return std::copy_n("    ", 4, out);
}

} // namespace

void appendPiece(QString *text, unsigned char tag, unsigned char continuation, int address,
                 const unsigned char *bytes, int width)
{
    char piece[pieceCapacity];
    char *end = putPieceStart(piece, tag, continuation, address);
    if (char *number = putNumber(end, tag, bytes, width)) {
        text->append(QLatin1String(piece, int(number - piece)));
        return;
    }
    text->append(QLatin1String(piece, int(end - piece)));
    appendString(text, tag, bytes, width);
}

void appendLocalPiece(std::string *text, unsigned char tag, unsigned char continuation, int address,
                      const unsigned char *bytes, int width)
{
    char piece[pieceCapacity];
    char *end = putPieceStart(piece, tag, continuation, address);
    if (char *number = putNumber(end, tag, bytes, width)) {
        text->append(piece, size_t(number - piece));
        return;
    }
    text->append(piece, size_t(end - piece));
    appendString(text, tag, bytes, width);
}

} // namespace valueformatter

int reConverData(const unsigned char *image, int imageLength, int valueCount,
                 const unsigned char *stream, int streamLength,
                 QMap<unsigned int, QString> *pageTexts, CoveredSet *covered)
{
    if (covered->size() < imageLength)
        covered->resize(imageLength);
    blockreader::DescriptorWalker walker(image, imageLength, stream, streamLength);
    blockreader::ValueDescriptor d;
    // Values of one page usually follow each other: keep its text at hand.
    int lastPage = -1;
    QString *text = nullptr;
    for (int i = 0; i < valueCount; ++i) {
        if (!walker.next(&d))
            return -1;
        if (d.pageIndex != lastPage) {
            lastPage = d.pageIndex;
            text = &(*pageTexts)[d.pageIndex];
        }
        valueformatter::appendPiece(text, d.tag, d.continuation, d.address, image + d.address,
                                    d.width);
        // Values are a few bytes wide: setting bits beats a ranged fill.
        for (int k = d.address; k < d.address + d.width; ++k)
            covered->setBit(k);
    }
    return 0;
}
