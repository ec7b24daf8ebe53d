// Value encoding: one checked value literal of a data page line becomes the
// bytes it places in V memory, with the type tag that records its width and
// literal form for the block.
#include "syntax/valueencoding.h"

#include "block/blockformat.h"
#include "syntax/errorcodes.h"
#include "syntax/realnarrowing.h"

#include <prjconvert.h>

namespace {

// The line checker has accepted the literal for the same width, so the
// conversions' success flags carry nothing: a literal that does not convert
// is stored as 0 under the tag of its form.

QByteArray lowByte(unsigned value)
{
    return QByteArray(1, char(value & 0xFF));
}

// The text between the quotes of a string literal.
QString innerText(const QString &value)
{
    return value.size() >= 2 ? value.mid(1, value.size() - 2) : QString();
}

// Word and double-word character strings fill exactly the width of the
// address; the checker guarantees it, and the block's tag fixes the width,
// so the image never gets more or fewer bytes than the tag says.
QByteArray fixedWidth(QByteArray bytes, int width)
{
    if (bytes.size() != width)
        bytes = bytes.leftJustified(width, '\0', true);
    return bytes;
}

QByteArray encodeByte(const QString &value, char &typeTag, unsigned char &stringLength)
{
    using namespace blockformat;
    if (value.startsWith(QLatin1String("2#"))) {
        typeTag = char(TagByteBinary);
        return lowByte(QStringView(value).mid(2).toUShort(nullptr, 2));
    }
    if (value.startsWith(QLatin1String("16#"))) {
        typeTag = char(TagByteHex);
        return lowByte(QStringView(value).mid(3).toUShort(nullptr, 16));
    }
    if (value.startsWith(QLatin1Char('"'))) {
        const QByteArray bytes = converStr(innerText(value));
        typeTag = char(TagByteString);
        stringLength = uchar(bytes.size());
        return lowByte(unsigned(bytes.size())) + bytes;
    }
    if (value.startsWith(QLatin1Char('\''))) {
        QByteArray bytes = converStr(innerText(value));
        typeTag = char(TagByteChars);
        stringLength = uchar(bytes.size());
        return bytes;
    }
    if (value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('-'))) {
        typeTag = char(TagByteSigned);
        return lowByte(unsigned(value.toShort(nullptr, 10)));
    }
    typeTag = char(TagByteUnsigned);
    return lowByte(value.toUShort(nullptr, 10));
}

QByteArray encodeWord(const QString &value, char &typeTag, unsigned char &stringLength)
{
    using namespace blockformat;
    if (value.startsWith(QLatin1String("2#"))) {
        typeTag = char(TagWordBinary);
        return shortToByteArray(QStringView(value).mid(2).toUShort(nullptr, 2));
    }
    if (value.startsWith(QLatin1String("16#"))) {
        typeTag = char(TagWordHex);
        return shortToByteArray(QStringView(value).mid(3).toUShort(nullptr, 16));
    }
    if (value.startsWith(QLatin1Char('\''))) {
        typeTag = char(TagWordChars);
        stringLength = 2;
        return fixedWidth(converStr(innerText(value)), 2);
    }
    if (value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('-'))) {
        typeTag = char(TagWordSigned);
        return shortToByteArray(static_cast<unsigned short>(value.toShort(nullptr, 10)));
    }
    typeTag = char(TagWordUnsigned);
    return shortToByteArray(value.toUShort(nullptr, 10));
}

QByteArray encodeDoubleWord(const QString &value, char &typeTag, unsigned char &stringLength)
{
    using namespace blockformat;
    if (value.startsWith(QLatin1String("2#"))) {
        typeTag = char(TagDWordBinary);
        return intToByteArray(
            static_cast<unsigned int>(QStringView(value).mid(2).toULong(nullptr, 2)));
    }
    if (value.startsWith(QLatin1String("16#"))) {
        typeTag = char(TagDWordHex);
        return intToByteArray(
            static_cast<unsigned int>(QStringView(value).mid(3).toULong(nullptr, 16)));
    }
    if (value.startsWith(QLatin1Char('\''))) {
        typeTag = char(TagDWordChars);
        stringLength = 4;
        return fixedWidth(converStr(innerText(value)), 4);
    }
    if (value.compare(QLatin1String("+INF"), Qt::CaseInsensitive) == 0 ||
        value.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0) {
        typeTag = char(TagReal);
        return QByteArray("\x7F\x80\x00\x00", 4);
    }
    if (value.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0) {
        typeTag = char(TagReal);
        return QByteArray("\xFF\x80\x00\x00", 4);
    }
    if (value.contains(QLatin1Char('.')) || value.contains(QLatin1Char('E')) ||
        value.contains(QLatin1Char('e'))) {
        typeTag = char(TagReal);
        quint32 bits = 0;
        syntax::narrowsToSingleBits(value.toDouble(), &bits); // checked before encoding
        return intToByteArray(static_cast<unsigned int>(bits));
    }
    if (value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('-'))) {
        typeTag = char(TagDWordSigned);
        return intToByteArray(value.toInt(nullptr, 10));
    }
    typeTag = char(TagDWordUnsigned);
    return intToByteArray(static_cast<unsigned int>(value.toULong(nullptr, 10)));
}

} // namespace

namespace valueencoding {

QByteArray encode(const QString &text, int widthCode, char &typeTag, unsigned char &stringLength)
{
    stringLength = 0;
    const QString value = simplify(text);
    switch (widthCode) {
    case InitDatByte:
        return encodeByte(value, typeTag, stringLength);
    case InitDatWord:
        return encodeWord(value, typeTag, stringLength);
    default:
        return encodeDoubleWord(value, typeTag, stringLength);
    }
}

} // namespace valueencoding
