// Byte order and text helpers of the project services.
#include "prjconvert.h"

#include <algorithm>

QByteArray intToByteArray(int value)
{
    return intToByteArray(static_cast<unsigned int>(value));
}

QByteArray intToByteArray(unsigned int value)
{
    QByteArray out(4, '\0');
    out[0] = static_cast<char>((value >> 24) & 0xFF);
    out[1] = static_cast<char>((value >> 16) & 0xFF);
    out[2] = static_cast<char>((value >> 8) & 0xFF);
    out[3] = static_cast<char>(value & 0xFF);
    return out;
}

QByteArray shortToByteArray(unsigned short value)
{
    QByteArray out(2, '\0');
    out[0] = static_cast<char>((value >> 8) & 0xFF);
    out[1] = static_cast<char>(value & 0xFF);
    return out;
}

// The array is taken by value because the environment's interface declares
// it so; changing it would change the exported symbol.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
unsigned int byteArrayToUInt(QByteArray bytes, int width)
{
    if (width > 4)
        width = 4;
    unsigned int value = 0;
    for (int i = 0; i < width; ++i) {
        const unsigned int byte = i < bytes.size() ? static_cast<unsigned char>(bytes.at(i)) : 0u;
        value = (value << 8) | byte;
    }
    return value;
}

void toBigEndian(QByteArray &bytes)
{
    std::reverse(bytes.begin(), bytes.end());
}

QString simplify(const QString &text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin).isSpace())
        ++begin;
    while (end > begin && text.at(end - 1).isSpace())
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

int findIndex(const QString &text, const QString &what, int n)
{
    if (n < 1 || what.isEmpty())
        return -1;
    int from = 0;
    int pos = -1;
    for (int i = 0; i < n; ++i) {
        pos = text.indexOf(what, from);
        if (pos < 0)
            return -1;
        from = pos + what.size();
    }
    return pos;
}

namespace {

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The byte of a one-letter escape ($N, $P, $R, $T and their older spellings),
// or -1 when the character names none.
int letterEscape(QChar c)
{
    switch (c.unicode()) {
    case '$':
        return 0x24;
    case '\'':
        return 0x27;
    case '"':
        return 0x22;
    case 'N':
    case 'n':
    case 'L':
    case 'l':
        return 0x0A;
    case 'P':
    case 'p':
        return 0x0C;
    case 'R':
    case 'r':
        return 0x0D;
    case 'T':
    case 't':
        return 0x09;
    default:
        return -1;
    }
}

// Length of the valid UTF-8 sequence that starts at `data[at]` (2 to 4), or
// 0 when the bytes there are no whole, well-formed multi-byte character.
int utf8SequenceLength(const unsigned char *data, int at, int size)
{
    const unsigned char lead = data[at];
    int length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // No overlong forms and no UTF-16 surrogates.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (length > size - at)
        return 0;
    if (data[at + 1] < low || data[at + 1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (data[at + i] < 0x80 || data[at + i] > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QByteArray converStr(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // Plain characters are encoded in runs, so that a character made of two
    // UTF-16 units reaches the 8-bit codec whole.
    int runStart = 0;
    const int size = text.size();
    auto flushRun = [&](int end) {
        if (end > runStart)
            out.append(QStringView(text).mid(runStart, end - runStart).toLocal8Bit());
    };
    int i = 0;
    while (i < size) {
        if (text.at(i) != QLatin1Char('$') || size - i < 2) {
            ++i;
            continue;
        }
        const QChar next = text.at(i + 1);
        int byte = -1;
        int length = 0;
        const int high = hexValue(next);
        if (high >= 0 && size - i >= 3 && hexValue(text.at(i + 2)) >= 0) {
            byte = high * 16 + hexValue(text.at(i + 2));
            length = 3;
        } else if ((byte = letterEscape(next)) >= 0) {
            length = 2;
        }
        if (length == 0) {
            // A `$` that starts no escape is taken as the character itself.
            ++i;
            continue;
        }
        flushRun(i);
        out.append(char(byte));
        i += length;
        runStart = i;
    }
    flushRun(size);
    return out;
}

QString reConverStr(const QByteArray &bytes)
{
    static const char hexDigits[] = "0123456789abcdef";
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int size = bytes.size();
    QString out;
    out.reserve(size + size / 4);
    int i = 0;
    while (i < size) {
        const unsigned char byte = data[i];
        switch (byte) {
        case '$':
            out += QLatin1String("$$");
            ++i;
            continue;
        case '\'':
            out += QLatin1String("$'");
            ++i;
            continue;
        case '"':
            out += QLatin1String("$\"");
            ++i;
            continue;
        case 0x0A:
            out += QLatin1String("$N");
            ++i;
            continue;
        case 0x0D:
            out += QLatin1String("$R");
            ++i;
            continue;
        case 0x09:
            out += QLatin1String("$T");
            ++i;
            continue;
        case 0x0C:
            out += QLatin1String("$P");
            ++i;
            continue;
        default:
            break;
        }
        if (byte >= 0x20 && byte < 0x7F) {
            out += QLatin1Char(char(byte));
            ++i;
            continue;
        }
        const int length = byte >= 0x80 ? utf8SequenceLength(data, i, size) : 0;
        if (length > 0) {
            out += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
            continue;
        }
        out += QLatin1Char('$');
        out += QLatin1Char(hexDigits[byte >> 4]);
        out += QLatin1Char(hexDigits[byte & 0x0F]);
        ++i;
    }
    return out;
}

namespace {

// Page-protection obfuscation of the compiled block: it keeps a page password
// out of plain sight in the block, nothing more. It is no security measure;
// anyone who reads this code can reverse it.
const unsigned char kPwdMask[4] = {0x5A, 0xC3, 0x96, 0x3C};

QByteArray fourBytes(const QByteArray &bytes)
{
    QByteArray out = bytes.left(4);
    if (out.size() < 4)
        out.append(QByteArray(4 - out.size(), '\0'));
    return out;
}

} // namespace

QByteArray encodePwdLen4(const QByteArray &password)
{
    const QByteArray in = fourBytes(password);
    QByteArray out(4, '\0');
    // Masked, then rotated by one place: byte i goes to place (i + 1) % 4.
    for (int i = 0; i < 4; ++i)
        out[(i + 1) % 4] = char(static_cast<unsigned char>(in.at(i)) ^ kPwdMask[i]);
    return out;
}

QByteArray decodePwdLen4(const QByteArray &encoded)
{
    const QByteArray in = fourBytes(encoded);
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(static_cast<unsigned char>(in.at((i + 1) % 4)) ^ kPwdMask[i]);
    return out;
}
