// Reader of the compiled block: header, length agreement, bounded inflation of
// the page section (or the page section a legacy block stands for), the page
// table, the value count and the walk over the value descriptors.
//
// Blocks come from the host and are untrusted: every read is checked against
// the bytes that remain, and the first fault is described with the offset at
// which it was found ("block offset" for the header and image, "page section
// offset" for the decompressed page section). A failed read leaves everything
// read before it in place, so a listing can show a damaged block as far as it
// is sound.
#pragma once

#include "block/bytecursor.h"
#include "common/initdatexport.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <bitset>

namespace blockreader {

// Largest page section a decompression may produce. A valid project has at
// most 128 pages of at most 1 + 255 + 4 + 1 + 2 = 263 bytes each, a page count
// byte and a 4-byte value count (33,669 bytes), at most one descriptor of up
// to 4 bytes per V byte (262,144 bytes) and at most one gap byte per V byte
// (65,536 bytes): 361,349 bytes in all. 1 MiB leaves room for values that
// occupy no byte (empty single-quoted strings) and still keeps a hostile
// block from making us allocate more than that.
constexpr int maxSectionSize = 1 << 20;

struct PageTableEntry {
    QByteArray name;     // local 8-bit encoding, as stored
    QByteArray password; // the 4 stored (encoded) bytes
    quint8 passwordFlag = 0;
    quint16 pageIndex = 0;
    int sectionOffset = 0; // where the entry starts in the page section
};

// What has been read of one block. The `...Read` flags tell how far the
// reading got; `fault` is empty when every step so far was sound.
struct BlockContents {
    bool headerRead = false;
    QByteArray fixedBytes;     // offsets 0..7
    QByteArray stamp;          // offsets 12..27
    quint32 blockLength = 0;   // as stored
    quint32 sectionLength = 0; // as stored (0: legacy block)
    quint32 imageLength = 0;

    bool legacy = false; // no page section: one page "USER0" is assumed
    bool lengthsAgree = false;
    QByteArray image;         // the V image, imageLength bytes
    quint8 marker = 0;        // byte behind the image (not checked)
    quint16 sizeHint = 0;     // low 16 bits of the uncompressed section length
    int compressedLength = 0; // bytes of the zlib stream

    bool sectionRead = false;
    QByteArray section; // decompressed (or synthesised) page section

    bool pageCountRead = false;
    int pageCount = 0;
    QVector<PageTableEntry> pages; // the entries read so far

    bool valueCountRead = false;
    quint32 valueCount = 0;
    int descriptorOffset = 0; // section offset of the descriptor stream

    QString fault;        // first fault in its text form, or empty
    block::Fault failure; // the same fault as a value: area, offset, what
};

// Reads header, image, page section, page table and value count. True when
// all of them are sound; false with `contents->fault` set otherwise. The
// descriptor stream itself is walked by DescriptorWalker.
[[nodiscard]] INITDATBLK_EXPORT bool readBlock(const QByteArray &block, BlockContents *contents);

// One value descriptor as the walk meets it.
struct ValueDescriptor {
    int streamOffset = 0;  // offset of the tag byte in the descriptor stream
    int sectionOffset = 0; // the same offset counted from the page section start
    int address = 0;       // V offset of the value's first byte
    quint8 tag = 0;
    quint8 continuation = 0;
    quint8 pageIndex = 0;
    quint8 stringLength = 0; // only for the string tags 28 to 31
    int width = 0;           // bytes the value occupies in the V image
};

// Walks the descriptor stream over the V image: gap bytes advance the V
// offset, each descriptor is checked (tag, string length, value and gap runs
// inside the image, descriptor inside the stream) before it is handed out.
class INITDATBLK_EXPORT DescriptorWalker
{
public:
    // `faultBase` is added to stream offsets in fault texts, so that they can
    // name page section offsets.
    DescriptorWalker(const uchar *image, int imageLength, const uchar *stream, int streamLength,
                     int faultBase = 0);

    // When set, a descriptor naming a page index that is not in `pages` is a
    // fault (its value would land on no page and be lost).
    void setKnownPages(const std::bitset<256> &pages);

    // The next descriptor; false at a fault (then `fault()` describes it and
    // the walk stays where it was).
    [[nodiscard]] bool next(ValueDescriptor *descriptor);

    QString fault() const { return m_cursor.fault().text(); }
    const block::Fault &failure() const { return m_cursor.fault(); }
    // Where the unread part of the stream begins.
    int streamPosition() const { return m_cursor.position(); }

private:
    bool nextSound(ValueDescriptor *descriptor);
    bool isSound(const ValueDescriptor &d) const;
    bool skipGaps(int *vOffset);
    bool checkDescriptor(const ValueDescriptor &d);
    bool checkStringLength(const ValueDescriptor &d);

    const uchar *m_image;
    int m_imageLength;
    block::ByteCursor m_cursor;
    int m_vOffset = 0;
    bool m_checkPages = false;
    std::bitset<256> m_knownPages;
};

// The low 8 bits of the page indexes of the page table, for setKnownPages.
INITDATBLK_EXPORT std::bitset<256> knownPages(const BlockContents &contents);

// Walks all `contents.valueCount` descriptors of a block that readBlock read
// soundly, with the page check of setKnownPages. Appends each descriptor to
// `descriptors` (may be null) and returns the first fault, or an empty one.
INITDATBLK_EXPORT block::Fault walkDescriptors(const BlockContents &contents,
                                               QVector<ValueDescriptor> *descriptors);

// Empty when the block reads soundly through the whole descriptor walk (or
// is the empty block, which stands for no data pages), else one line naming
// the first fault and its offset.
INITDATBLK_EXPORT QString firstFault(const QByteArray &block);
// The same fault as a value (empty for a sound block).
INITDATBLK_EXPORT block::Fault firstFaultOf(const QByteArray &block);

} // namespace blockreader
