// Reading bytes that come from outside: one bounds-checked cursor for every
// area of a compiled block (header, V image, page section, descriptors) and
// of a data page record, and one fault value with one text form.
//
// The cursor keeps an offset and a sticky fault: several fields can be read
// and checked once. A read that does not fit leaves the cursor where it was,
// records the first fault (later reads are then refused too) and yields no
// value. Checks are written so that they cannot overflow: a length is
// compared with the bytes that remain, never added to the offset first.
#pragma once

#include "common/initdatexport.h"

#include <QByteArray>
#include <QString>

namespace block {

// Where and why reading stopped. `area` names the byte sequence the offset
// counts in ("block", "page section", "page record"); an empty fault means
// that everything read so far was sound.
struct INITDATBLK_EXPORT Fault {
    QString area;
    qint64 offset = 0;
    QString what;

    bool isEmpty() const { return what.isEmpty(); }
    // The one text form of a fault: "<area> offset <offset>: <what>".
    QString text() const;
};

INITDATBLK_EXPORT Fault makeFault(const char *area, qint64 offset, const QString &what);

class INITDATBLK_EXPORT ByteCursor
{
public:
    // Reads `size` bytes at `data`. `base` is added to offsets in faults and
    // in offset(), so that a cursor over part of an area names offsets of the
    // whole area.
    ByteCursor(const uchar *data, int size, const char *area, qint64 base = 0);
    ByteCursor(const QByteArray &bytes, const char *area, qint64 base = 0);
    // The cursor keeps a pointer into the bytes: a temporary would not outlive it.
    ByteCursor(QByteArray &&, const char *, qint64 = 0) = delete;

    qint64 offset() const { return m_base + m_pos; }
    int position() const { return m_pos; }
    int remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }
    bool failed() const { return !m_fault.isEmpty(); }
    const Fault &fault() const { return m_fault; }
    const uchar *data() const { return m_data; }

    // Each read names what it reads, for the fault text "<what> needs <n>
    // bytes, but only <m> remain". False (nothing read) at a fault.
    bool readByte(const char *what, quint8 *value)
    {
        // The common case inline: descriptors are read byte by byte.
        if (m_pos < m_size && !failed()) {
            *value = m_data[m_pos++];
            return true;
        }
        return require(1, what);
    }
    bool readBigEndian16(const char *what, quint16 *value);
    bool readLittleEndian16(const char *what, quint16 *value);
    bool readBigEndian32(const char *what, quint32 *value);
    bool readLittleEndian32(const char *what, quint32 *value);
    bool readBytes(const char *what, int length, QByteArray *value);
    // Moves past `length` bytes without reading them.
    bool skip(const char *what, int length);
    // Moves back to `position` (not beyond the current one); a fault stays.
    void rewind(int position)
    {
        if (position >= 0 && position < m_pos)
            m_pos = position;
    }
    // The byte at the cursor without moving; only when !atEnd().
    quint8 peek() const { return m_data[m_pos]; }
    // Moves past `length` bytes the caller has checked itself: only when
    // !failed() and length <= remaining().
    void advance(int length) { m_pos += length; }

    // Records a fault at the cursor's offset (or at `at`, a position of this
    // cursor) unless one is recorded already; always false.
    bool fail(const QString &what);
    bool failAt(int at, const QString &what);

private:
    bool require(int length, const char *what);

    const uchar *m_data;
    int m_size;
    int m_pos = 0;
    qint64 m_base;
    const char *m_area;
    Fault m_fault;
};

} // namespace block
