/*
 * Encodes and decodes the stored record of a data page as two arrays, each a four-byte count (most
 * significant byte first) followed by that many bytes. A count of 0xFFFFFFFF marks a null array,
 * which reads back as an empty one. The first array is one zero header byte and the second is the
 * page text. decode tells an empty record apart from one whose counts run past its end.
 */
#include "compiler/datapagerecord.h"

namespace datapagerecord {
namespace {

constexpr quint32 nullArrayCount = 0xFFFFFFFFu;

void appendCount(QByteArray &out, quint32 count)
{
    out.append(char(count >> 24));
    out.append(char(count >> 16));
    out.append(char(count >> 8));
    out.append(char(count));
}

// Reads one array at `*pos`; false when its count or bytes run past the end.
bool readArray(const QByteArray &record, int *pos, QByteArray *array)
{
    const int remaining = record.size() - *pos;
    if (remaining < 4)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(record.constData()) + *pos;
    const quint32 count = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
    *pos += 4;
    if (count == nullArrayCount) {
        *array = QByteArray();
        return true;
    }
    // The comparison is unsigned, so a count above the int range is refused here rather than
    // turning negative in mid.
    if (count > quint32(record.size() - *pos))
        return false;
    *array = record.mid(*pos, int(count));
    *pos += int(count);
    return true;
}

}  // namespace

QByteArray encodeBytes(const QByteArray &textBytes)
{
    QByteArray out;
    // Two counts and the header byte make the 9. A 4-byte text gives 00 00 00 01, 00, 00 00 00 04,
    // then the text: 13 bytes.
    out.reserve(9 + textBytes.size());
    appendCount(out, 1);
    out.append('\0');
    appendCount(out, quint32(textBytes.size()));
    out.append(textBytes);
    return out;
}

QByteArray encode(const QString &text)
{
    return encodeBytes(text.toLocal8Bit());
}

DecodeResult decode(const QByteArray &record, QByteArray *headerArray, QByteArray *textArray)
{
    if (record.isEmpty()) {
        *headerArray = QByteArray();
        *textArray = QByteArray();
        return DecodeResult::Empty;
    }
    int pos = 0;
    QByteArray header;
    QByteArray text;
    // The header comes first, then the text. Bytes after the second array are ignored, and the
    // outputs are left untouched on Truncated.
    if (!readArray(record, &pos, &header) || !readArray(record, &pos, &text))
        return DecodeResult::Truncated;
    *headerArray = header;
    *textArray = text;
    return DecodeResult::Ok;
}

}  // namespace datapagerecord
