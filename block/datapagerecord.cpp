/*
 * Encodes and decodes the stored record of a data page, using a ByteCursor over the record that
 * names its offsets in the area "page record". encodeBytes writes a header array holding one zero
 * byte, then the text array. decode reads the two arrays in that order and writes its outputs only
 * when both have been read, so a truncated record leaves the caller's arrays as they were.
 */
#include "block/datapagerecord.h"

#include "block/bytecursor.h"
#include "common/byteorder.h"

namespace datapagerecord {
namespace {

// The count that the record format uses for a null array with no bytes.
constexpr quint32 nullArrayCount = 0xFFFFFFFFu;

// Reads one array; false when its count or bytes run past the end.
bool readArray(block::ByteCursor &cursor, const char *what, QByteArray *array)
{
    quint32 count = 0;
    if (!cursor.readBigEndian32(what, &count))
        return false;
    if (count == nullArrayCount) {
        *array = QByteArray();
        return true;
    }
    // The unsigned count is checked here, before the cast to int: a count above the int range
    // would become negative and be reported with a negative length. A count of 0x80000000 with 10
    // bytes left fails with the count as stored.
    if (count > quint32(cursor.remaining()))
        return cursor.fail(QStringLiteral("%1 needs %2 bytes, but only %3 remain")
                               .arg(QLatin1String(what))
                               .arg(count)
                               .arg(cursor.remaining()));
    // After the check above, the count is at most remaining(), so it fits in an int.
    return cursor.readBytes(what, int(count), array);
}

} // namespace

QByteArray encodeBytes(const QByteArray &textBytes)
{
    QByteArray out;
    // The 9 bytes are two 4-byte counts and the single header byte.
    out.reserve(9 + textBytes.size());
    common::appendBigEndian(out, quint32(1));
    out.append('\0');
    common::appendBigEndian(out, quint32(textBytes.size()));
    out.append(textBytes);
    return out;
}

QByteArray encode(const QString &text)
{
    return encodeBytes(text.toLocal8Bit());
}

DecodeResult decode(const QByteArray &record, QByteArray *headerArray, QByteArray *textArray)
{
    // An empty record has its own result, and both outputs are cleared.
    if (record.isEmpty()) {
        *headerArray = QByteArray();
        *textArray = QByteArray();
        return DecodeResult::Empty;
    }
    block::ByteCursor cursor(record, "page record");
    QByteArray header;
    QByteArray text;
    // Short-circuit order: the text array is read only when the header array was read.
    if (!readArray(cursor, "the header array", &header) ||
        !readArray(cursor, "the text array", &text))
        return DecodeResult::Truncated;
    *headerArray = header;
    *textArray = text;
    return DecodeResult::Ok;
}

} // namespace datapagerecord
