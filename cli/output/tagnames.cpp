/*
 * Maps a value type tag of the block format to the name the block listings show: the integer tags
 * by width (byte, word, double word) and display (binary, hexadecimal, unsigned, signed), and
 * real, string and the three character tags by their own names.
 */
#include "cli/output/tagnames.h"

#include "block/blockformat.h"

namespace cli {

QString tagMeaning(quint8 tag)
{
    switch (tag) {
    case blockformat::TagByteBinary:
        return QStringLiteral("byte, binary");
    case blockformat::TagByteHex:
        return QStringLiteral("byte, hexadecimal");
    case blockformat::TagByteUnsigned:
        return QStringLiteral("byte, unsigned");
    case blockformat::TagByteSigned:
        return QStringLiteral("byte, signed");
    case blockformat::TagWordBinary:
        return QStringLiteral("word, binary");
    case blockformat::TagWordHex:
        return QStringLiteral("word, hexadecimal");
    case blockformat::TagWordUnsigned:
        return QStringLiteral("word, unsigned");
    case blockformat::TagWordSigned:
        return QStringLiteral("word, signed");
    case blockformat::TagDWordBinary:
        return QStringLiteral("double word, binary");
    case blockformat::TagDWordHex:
        return QStringLiteral("double word, hexadecimal");
    case blockformat::TagDWordUnsigned:
        return QStringLiteral("double word, unsigned");
    case blockformat::TagDWordSigned:
        return QStringLiteral("double word, signed");
    case blockformat::TagReal:
        return QStringLiteral("real");
    case blockformat::TagByteString:
        return QStringLiteral("string");
    case blockformat::TagByteChars:
        return QStringLiteral("characters, byte");
    case blockformat::TagWordChars:
        return QStringLiteral("characters, word");
    case blockformat::TagDWordChars:
        return QStringLiteral("characters, double word");
    // Any other tag byte gives "invalid" instead of failing, so a listing can still show the
    // value.
    default:
        return QStringLiteral("invalid");
    }
}

} // namespace cli
