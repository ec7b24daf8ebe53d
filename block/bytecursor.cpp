/*
 * Implements the fault text and the out-of-line reads of ByteCursor. Every read goes through
 * require, which refuses once a fault is recorded and compares the length with the bytes that
 * remain, so the cursor moves only after that check passes. failAt keeps only the first fault,
 * which lets a caller chain several reads and test the result once. A fault's offset is the
 * cursor's base plus its position, so a cursor over part of an area reports offsets in the whole
 * area.
 */
#include "block/bytecursor.h"

#include <QtEndian>

namespace block {

QString Fault::text() const
{
    // An empty fault gives an empty text, so callers can test the text alone for soundness.
    if (isEmpty())
        return QString();
    // For example, area "block", offset 8 and a reason give "block offset 8: " followed by the
    // reason.
    return QStringLiteral("%1 offset %2: %3").arg(area).arg(offset).arg(what);
}

Fault makeFault(const char *area, qint64 offset, const QString &what)
{
    Fault fault;
    fault.area = QLatin1String(area);
    fault.offset = offset;
    fault.what = what;
    return fault;
}

// A negative size is clamped to 0, so remaining() is never negative and the comparison in require
// stays meaningful.
ByteCursor::ByteCursor(const uchar *data, int size, const char *area, qint64 base)
    : m_data(data), m_size(size < 0 ? 0 : size), m_base(base), m_area(area)
{
}

ByteCursor::ByteCursor(const QByteArray &bytes, const char *area, qint64 base)
    : ByteCursor(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), area, base)
{
}

bool ByteCursor::failAt(int at, const QString &what)
{
    // Only the first fault is kept; a later failure still returns false but leaves the recorded
    // area, offset and text unchanged.
    if (!failed())
        m_fault = makeFault(m_area, m_base + at, what);
    return false;
}

bool ByteCursor::fail(const QString &what)
{
    return failAt(m_pos, what);
}

bool ByteCursor::require(int length, const char *what)
{
    if (failed())
        return false;
    // A negative length is refused rather than treated as fitting, and the length is compared with
    // m_size - m_pos instead of being added to m_pos, which cannot overflow. With size 10 and
    // position 8, a length of 4 fails as "needs 4 bytes, but only 2 remain" at base + 8.
    if (length >= 0 && length <= m_size - m_pos)
        return true;
    return fail(QStringLiteral("%1 needs %2 bytes, but only %3 remain")
                    .arg(QLatin1String(what))
                    .arg(length)
                    .arg(m_size - m_pos));
}

bool ByteCursor::readBigEndian16(const char *what, quint16 *value)
{
    // On failure neither the output nor the position changes; the position moves only after the
    // value has been decoded.
    if (!require(2, what))
        return false;
    *value = qFromBigEndian<quint16>(m_data + m_pos);
    m_pos += 2;
    return true;
}

bool ByteCursor::readLittleEndian16(const char *what, quint16 *value)
{
    if (!require(2, what))
        return false;
    *value = qFromLittleEndian<quint16>(m_data + m_pos);
    m_pos += 2;
    return true;
}

bool ByteCursor::readBigEndian32(const char *what, quint32 *value)
{
    if (!require(4, what))
        return false;
    *value = qFromBigEndian<quint32>(m_data + m_pos);
    m_pos += 4;
    return true;
}

bool ByteCursor::readLittleEndian32(const char *what, quint32 *value)
{
    if (!require(4, what))
        return false;
    *value = qFromLittleEndian<quint32>(m_data + m_pos);
    m_pos += 4;
    return true;
}

bool ByteCursor::readBytes(const char *what, int length, QByteArray *value)
{
    // The bytes are copied into a new QByteArray, so the value stays valid after the cursor and
    // its source are gone.
    if (!require(length, what))
        return false;
    *value = QByteArray(reinterpret_cast<const char *>(m_data + m_pos), length);
    m_pos += length;
    return true;
}

bool ByteCursor::skip(const char *what, int length)
{
    if (!require(length, what))
        return false;
    m_pos += length;
    return true;
}

} // namespace block
