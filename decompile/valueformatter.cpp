#include "decompile/valueformatter.h"

#include "block/blockformat.h"
#include "block/blockreader.h"

#include <prjconvert.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace valueformatter {
namespace {

quint32 bigEndian(const unsigned char *bytes, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

QString binaryText(quint32 value)
{
    if (value == 0)
        return QStringLiteral("2#0");
    char digits[2 + 32 + 1] = "2#";
    int top = 31;
    while (!(value >> top))
        --top;
    int n = 2;
    for (int bit = top; bit >= 0; --bit)
        digits[n++] = char('0' + ((value >> bit) & 1u));
    return QString::fromLatin1(digits, n);
}

QString signedText(qint32 value)
{
    // "%d" of a non-negative value has no sign: the page syntax wants one.
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%+d", value);
    return QString::fromLatin1(text, n);
}

// printf formats reals with the decimal point of the C locale in effect,
// which the host may have set to something other than "."; page text always
// uses ".".
QString formatReal(const char *format, double value)
{
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, value);
    QString result = QString::fromLatin1(text, n);
    const char *point = std::localeconv()->decimal_point;
    if (point && std::strcmp(point, ".") != 0)
        result.replace(QString::fromLocal8Bit(point), QStringLiteral("."));
    // A value with as many integer digits as the precision ("1234567.")
    // keeps a bare point, which the page syntax refuses: it wants digits on
    // both sides.
    if (result.endsWith(QLatin1Char('.')))
        result += QLatin1Char('0');
    return result;
}

bool readsBackAs(const QString &text, quint32 bits)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok)
        return false;
    quint32 readBits = 0;
    std::memcpy(&readBits, &value, sizeof readBits);
    return readBits == bits;
}

QString quoted(QChar quote, const unsigned char *bytes, int count)
{
    const QByteArray raw(reinterpret_cast<const char *>(bytes), count);
    return quote + reConverStr(raw) + quote;
}

} // namespace

QString realText(quint32 bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isnan(value))
        return QStringLiteral("16#%1").arg(bits, 8, 16, QLatin1Char('0')).toUpper();
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+INF") : QStringLiteral("-INF");
    // Seven digits carry most reals; the rest need eight or nine, and nine
    // carry every single-precision value, so the last text always reads back.
    static const char *const formats[] = {"%#.7G", "%#.8G", "%#.9G"};
    QString text;
    for (const char *format : formats) {
        text = formatReal(format, double(value));
        if (readsBackAs(text, bits))
            break;
    }
    return text;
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
    char text[32];
    switch (tag) {
    case blockformat::TagByteBinary:
    case blockformat::TagWordBinary:
    case blockformat::TagDWordBinary:
        return binaryText(bigEndian(bytes, width));
    case blockformat::TagByteHex: {
        const int n = std::snprintf(text, sizeof text, "16#%02X", unsigned(bytes[0]));
        return QString::fromLatin1(text, n);
    }
    case blockformat::TagWordHex:
    case blockformat::TagDWordHex: {
        const int n = std::snprintf(text, sizeof text, "16#%X", unsigned(bigEndian(bytes, width)));
        return QString::fromLatin1(text, n);
    }
    case blockformat::TagByteUnsigned:
    case blockformat::TagWordUnsigned:
    case blockformat::TagDWordUnsigned: {
        const int n = std::snprintf(text, sizeof text, "%llu",
                                    static_cast<unsigned long long>(bigEndian(bytes, width)));
        return QString::fromLatin1(text, n);
    }
    case blockformat::TagByteSigned:
        return signedText(qint8(bytes[0]));
    case blockformat::TagWordSigned:
        return signedText(qint16(bigEndian(bytes, 2)));
    case blockformat::TagDWordSigned:
        return signedText(qint32(bigEndian(bytes, 4)));
    case blockformat::TagReal:
        return realText(bigEndian(bytes, 4));
    case blockformat::TagByteString:
        return quoted(QLatin1Char('"'), bytes + 1, width - 1);
    case blockformat::TagByteChars:
    case blockformat::TagWordChars:
    case blockformat::TagDWordChars:
        return quoted(QLatin1Char('\''), bytes, width);
    default:
        return QString();
    }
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
    char address[24];
    for (int i = 0; i < valueCount; ++i) {
        if (!walker.next(&d))
            return -1;
        if (d.pageIndex != lastPage) {
            lastPage = d.pageIndex;
            text = &(*pageTexts)[d.pageIndex];
        }
        if (d.continuation == blockformat::continuationFlag) {
            text->append(QLatin1String(", "));
        } else {
            const int n = std::snprintf(address, sizeof address, "\n%s%d    ",
                                        valueformatter::addressPrefix(d.tag), d.address);
            text->append(QLatin1String(address, n));
        }
        text->append(valueformatter::valueText(d.tag, image + d.address, d.width));
        if (d.width > 0)
            covered->fill(true, d.address, d.address + d.width);
    }
    return 0;
}
