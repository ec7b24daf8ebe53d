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

QByteArray converStr(const QString &) { return QByteArray(); }
QString reConverStr(const QByteArray &) { return QString(); }
QByteArray encodePwdLen4(const QByteArray &) { return QByteArray(4, '\0'); }
QByteArray decodePwdLen4(const QByteArray &) { return QByteArray(4, '\0'); }
