// Builds compiled blocks for the decompile tests from readable fields, so
// that each test says which pages, values and damage its block has.
#pragma once

#include <QByteArray>
#include <QVector>

#include <initializer_list>

namespace testblock {

struct Page {
    QByteArray name;
    quint16 index = 0;
    quint8 passwordFlag = 0;
    QByteArray password = QByteArray(4, '\0'); // the stored (encoded) bytes
};

inline void appendBigEndian32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

inline void appendLittleEndian32(QByteArray &out, quint32 v)
{
    out.append(char(v)).append(char(v >> 8)).append(char(v >> 16)).append(char(v >> 24));
}

// n gap bytes.
inline QByteArray gap(int n)
{
    return QByteArray(n, '\0');
}

// A descriptor: tag, continuation flag, page index [, string length].
inline QByteArray desc(int tag, int continuation, int page, int stringLength = -1)
{
    QByteArray d;
    d.append(char(tag)).append(char(continuation)).append(char(page));
    if (stringLength >= 0)
        d.append(char(stringLength));
    return d;
}

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

inline QByteArray pageTable(const QVector<Page> &pages)
{
    QByteArray out;
    out.append(char(pages.size()));
    for (const Page &p : pages) {
        out.append(char(p.name.size())).append(p.name).append(p.password);
        out.append(char(p.passwordFlag)).append(char(p.index >> 8)).append(char(p.index));
    }
    return out;
}

// The uncompressed page section: page table, value count, descriptor stream.
inline QByteArray section(const QVector<Page> &pages, quint32 valueCount, const QByteArray &stream)
{
    QByteArray out = pageTable(pages);
    appendLittleEndian32(out, valueCount);
    out.append(stream);
    return out;
}

// A zlib stream (what qCompress gives without its 4-byte length).
inline QByteArray deflateStream(const QByteArray &raw)
{
    return qCompress(raw, -1).mid(4);
}

// Header, image, marker, size hint and the given compressed stream, with
// the lengths that agree unless the caller damages them afterwards.
inline QByteArray blockWithStream(const QByteArray &image, const QByteArray &stream,
                                  quint16 sizeHint)
{
    QByteArray out = QByteArray::fromHex("70700000120A0001");
    appendBigEndian32(out, quint32(36 + image.size() + 3 + stream.size()));
    out.append(QByteArray::fromHex("00000000047C89B81DF30358B3A31DF3"));
    appendBigEndian32(out, quint32(stream.size() + 3));
    appendBigEndian32(out, quint32(image.size()));
    out.append(image);
    out.append(char(0x02)).append(char(sizeHint & 0xFF)).append(char(sizeHint >> 8));
    out.append(stream);
    return out;
}

inline QByteArray block(const QByteArray &image, const QByteArray &rawSection)
{
    return blockWithStream(image, deflateStream(rawSection), quint16(rawSection.size()));
}

// A block without page section: header and image only.
inline QByteArray legacyBlock(const QByteArray &image)
{
    QByteArray out = QByteArray::fromHex("70700000120A0001");
    appendBigEndian32(out, quint32(36 + image.size()));
    out.append(QByteArray(16, '\0'));
    appendBigEndian32(out, 0);
    appendBigEndian32(out, quint32(image.size()));
    out.append(image);
    return out;
}

inline void putBigEndian32(QByteArray &block, int offset, quint32 v)
{
    block[offset] = char(v >> 24);
    block[offset + 1] = char(v >> 16);
    block[offset + 2] = char(v >> 8);
    block[offset + 3] = char(v);
}

} // namespace testblock
