/*
 * Parses a data block into BlockContents and checks it stage by stage. readBlock reads the fixed
 * header and requires the stored lengths to match the real size. It then gets the page section,
 * either by inflating the zlib stream after the V image or, when the section length is zero, by
 * building the legacy section. Last, it parses the page table up to the value count. Each stage
 * returns false on its first fault, leaving an area-and-offset message in contents->fault, while
 * headerRead, lengthsAgree, sectionRead, pageCountRead and valueCountRead show how far parsing
 * got. firstFault then drives a DescriptorWalker over the value descriptors, matching each against
 * the image and the known page indices.
 */
#include "codegen/blockreader.h"

#include "codegen/blockformat.h"

#include <zlib.h>

#include <algorithm>

namespace blockreader {
namespace {

// Most significant byte first: bytes 00 00 01 02 give 258. The caller must ensure four readable
// bytes, which readHeader does by checking headerSize first.
quint32 readBigEndian32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

const uchar *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uchar *>(bytes.constData());
}

// Records the fault and returns false, so callers can write "return failAt(...)". For example,
// area "block" with offset 8 gives "block offset 8: " followed by the text.
bool failAt(BlockContents *contents, const char *area, qint64 offset, const QString &what)
{
    contents->fault =
        QStringLiteral("%1 offset %2: %3").arg(QLatin1String(area)).arg(offset).arg(what);
    return false;
}

bool failInBlock(BlockContents *contents, qint64 offset, const QString &what)
{
    return failAt(contents, "block", offset, what);
}

bool failInSection(BlockContents *contents, qint64 offset, const QString &what)
{
    return failAt(contents, "page section", offset, what);
}

// Reads fields of the page section front to back. Each read names what it
// reads; a read that does not fit leaves the cursor where it was and records
// the fault once (later reads are then refused too).
class SectionCursor
{
public:
    // Keeps a raw pointer into the section's data, so the QByteArray must outlive the cursor and
    // stay unmodified while it reads.
    SectionCursor(const QByteArray &section, BlockContents *contents)
        : m_data(bytesOf(section)), m_size(section.size()), m_contents(contents)
    {
    }

    int offset() const { return m_pos; }
    int remaining() const { return m_size - m_pos; }
    bool failed() const { return m_failed; }

    bool readByte(const char *what, quint8 *value)
    {
        if (!require(1, what))
            return false;
        *value = m_data[m_pos++];
        return true;
    }

    // Big-endian: bytes 01 02 give 258.
    bool readBigEndian16(const char *what, quint16 *value)
    {
        if (!require(2, what))
            return false;
        *value = quint16((m_data[m_pos] << 8) | m_data[m_pos + 1]);
        m_pos += 2;
        return true;
    }

    // Little-endian, unlike the header fields: bytes 02 01 00 00 give 258.
    bool readLittleEndian32(const char *what, quint32 *value)
    {
        if (!require(4, what))
            return false;
        const uchar *p = m_data + m_pos;
        *value =
            quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
        m_pos += 4;
        return true;
    }

    // A length of 0 succeeds with an empty array. readPageTable relies on this to report an empty
    // page name itself.
    bool readBytes(const char *what, int length, QByteArray *value)
    {
        if (!require(length, what))
            return false;
        *value = QByteArray(reinterpret_cast<const char *>(m_data + m_pos), length);
        m_pos += length;
        return true;
    }

private:
    // After a first failure every read returns false without touching the fault, so the first
    // message and its offset are kept. For example, a 4-byte read at offset 10 of a 12-byte
    // section records "needs 4 bytes, but only 2 remain" at offset 10.
    bool require(int length, const char *what)
    {
        if (m_failed)
            return false;
        if (length <= m_size - m_pos)
            return true;
        m_failed = true;
        failInSection(m_contents, m_pos,
                      QStringLiteral("%1 needs %2 bytes, but only %3 remain")
                          .arg(QLatin1String(what))
                          .arg(length)
                          .arg(m_size - m_pos));
        return false;
    }

    const uchar *m_data;
    int m_size;
    int m_pos = 0;
    bool m_failed = false;
    BlockContents *m_contents;
};

// The page section a block without one stands for: one page "USER0" without
// password, and one hexadecimal byte value per image byte with no gaps.
QByteArray legacySection(int imageLength)
{
    // Laid out in the same order readPageTable reads: page count, name length, name, password,
    // flag, big-endian index, then the little-endian value count and the descriptors.
    QByteArray section;
    // sizeof on a character array counts its terminating NUL, which the -1 removes.
    const int nameLength = int(sizeof(blockformat::legacyPageName)) - 1;
    section.reserve(1 + 1 + nameLength + blockformat::pageEntryFixedSize - 1 +
                    blockformat::valueCountSize + imageLength * blockformat::descriptorSize);
    section.append(char(1));
    section.append(char(nameLength));
    section.append(blockformat::legacyPageName, nameLength);
    section.append(blockformat::pagePasswordSize, '\0');
    section.append('\0'); // password flag
    section.append('\0'); // page index 0, big-endian
    section.append('\0');
    // Little-endian to match readLittleEndian32: an image of 5 bytes gives 05 00 00 00.
    const quint32 count = quint32(imageLength);
    section.append(char(count & 0xFF));
    section.append(char((count >> 8) & 0xFF));
    section.append(char((count >> 16) & 0xFF));
    section.append(char((count >> 24) & 0xFF));
    // Each descriptor is tag, continuation and page index, the order DescriptorWalker::next reads
    // them in. Page index 0 matches the single entry written above.
    for (int i = 0; i < imageLength; ++i) {
        section.append(char(blockformat::TagByteHex));
        section.append('\0');
        section.append('\0');
    }
    return section;
}

// Inflates a zlib stream into at most maxSectionSize bytes. The output buffer
// grows with what the stream really produces, so a stream claiming or
// producing more is refused having used no more than the bound.
bool inflateSection(const uchar *stream, int streamLength, int sizeHint, QByteArray *out,
                    QString *why)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        *why = QStringLiteral("the decompressor could not be started");
        return false;
    }
    zs.next_in = const_cast<Bytef *>(stream);
    zs.avail_in = uInt(streamLength);

    QByteArray buffer;
    // The first size is the hint clamped between 4096 and maxSectionSize: a hint of 0 or 100
    // starts at 4096.
    buffer.resize(std::min(std::max(sizeHint, 4096), maxSectionSize));
    int produced = 0;
    int result = Z_OK;
    for (;;) {
        // The buffer is full, so it doubles, for example 4096 to 8192, but never past
        // maxSectionSize. Being full at that bound means the stream still wants more room and is
        // refused.
        if (produced == buffer.size()) {
            if (buffer.size() >= maxSectionSize) {
                *why = QStringLiteral("the page section inflates beyond %1 bytes, more than any "
                                      "project can produce")
                           .arg(maxSectionSize);
                inflateEnd(&zs);
                return false;
            }
            buffer.resize(std::min(buffer.size() * 2, maxSectionSize));
        }
        // resize may move the data, so the output pointer is rebuilt from buffer.data() on each
        // pass rather than kept.
        zs.next_out = reinterpret_cast<Bytef *>(buffer.data()) + produced;
        zs.avail_out = uInt(buffer.size() - produced);
        result = inflate(&zs, Z_NO_FLUSH);
        // The total is taken from what inflate left unused in the whole buffer, so it stays right
        // across growth steps.
        produced = buffer.size() - int(zs.avail_out);
        if (result == Z_STREAM_END)
            break;
        // Z_OK means progress was made: loop to fill the rest of the buffer or to grow it.
        if (result == Z_OK)
            continue;
        // Z_BUF_ERROR with output room left means the input ran out.
        if (result == Z_BUF_ERROR && zs.avail_out > 0) {
            *why = QStringLiteral("the compressed page section ends before its stream does");
        } else {
            *why = QStringLiteral("the compressed page section is damaged (%1)")
                       .arg(QLatin1String(zs.msg ? zs.msg : "zlib error"));
        }
        inflateEnd(&zs);
        return false;
    }
    // Every exit after a successful inflateInit calls inflateEnd, so zlib's state is freed on
    // success and on failure.
    inflateEnd(&zs);
    // Trims the unused tail, so the section is exactly the inflated bytes.
    buffer.resize(produced);
    *out = buffer;
    return true;
}

// Only copies header fields; their values are checked later in checkLengths. headerRead tells
// callers the numbers are filled even if a later stage fails.
bool readHeader(const QByteArray &block, BlockContents *contents)
{
    if (block.size() < blockformat::headerSize) {
        return failInBlock(contents, block.size(),
                           QStringLiteral("the block ends inside its %1-byte header")
                               .arg(blockformat::headerSize));
    }
    const uchar *p = bytesOf(block);
    contents->fixedBytes = block.left(blockformat::fixedBytesSize);
    contents->stamp = block.mid(blockformat::stampOffset, blockformat::stampSize);
    contents->blockLength = readBigEndian32(p + blockformat::blockLengthOffset);
    contents->sectionLength = readBigEndian32(p + blockformat::sectionLengthOffset);
    contents->imageLength = readBigEndian32(p + blockformat::imageLengthOffset);
    contents->headerRead = true;
    return true;
}

bool checkLengths(const QByteArray &block, BlockContents *contents)
{
    // 64-bit sums: the stored lengths are 32-bit and may be anything.
    const qint64 size = block.size();
    const qint64 blockLength = contents->blockLength;
    const qint64 imageLength = contents->imageLength;
    const qint64 sectionLength = contents->sectionLength;
    // The stored length must equal the real size before the sum is checked, so each message names
    // one mismatch.
    if (blockLength != size) {
        return failInBlock(contents, blockformat::blockLengthOffset,
                           QStringLiteral("block length %1 does not match the block size %2")
                               .arg(blockLength)
                               .arg(size));
    }
    // The block must be exactly header, image and section, with nothing missing or left over. This
    // bounds imageLength by block.size(), which makes the later int casts and the mid() call fit.
    if (blockLength != blockformat::headerSize + imageLength + sectionLength) {
        return failInBlock(contents, blockformat::imageLengthOffset,
                           QStringLiteral("block length %1 is not 36 + image length %2 + "
                                          "section length %3")
                               .arg(blockLength)
                               .arg(imageLength)
                               .arg(sectionLength));
    }
    // A legacy block stores no marker or hint. Otherwise readSection reads the prefix bytes with
    // no bound check of its own and depends on this one.
    if (!contents->legacy && sectionLength < blockformat::sectionPrefixSize) {
        return failInBlock(contents, blockformat::sectionLengthOffset,
                           QStringLiteral("section length %1 is too short for the section "
                                          "marker and size hint")
                               .arg(sectionLength));
    }
    contents->lengthsAgree = true;
    return true;
}

bool readSection(const QByteArray &block, BlockContents *contents)
{
    // Fits in int because checkLengths bounded the image by the block size.
    const int imageLength = int(contents->imageLength);
    if (contents->legacy) {
        // The same bound as for an inflated section: three descriptor bytes
        // per image byte would otherwise let a large image claim far more.
        const qint64 legacySize = 18 + qint64(imageLength) * blockformat::descriptorSize;
        // For example, an image of 1000 bytes stands for 18 + 3000 bytes of section, which is
        // compared against the same maxSectionSize bound used for inflation.
        if (legacySize > maxSectionSize) {
            return failInBlock(contents, blockformat::imageLengthOffset,
                               QStringLiteral("a block without page section and an image of %1 "
                                              "bytes stands for a page section of %2 bytes, more "
                                              "than any project can produce")
                                   .arg(imageLength)
                                   .arg(legacySize));
        }
        contents->section = legacySection(imageLength);
        contents->sizeHint = quint16((imageLength + 6) * 3);
        contents->sectionRead = true;
        return true;
    }
    // The section prefix starts right after the V image.
    const int markerOffset = blockformat::imageOffset + imageLength;
    const uchar *p = bytesOf(block) + markerOffset;
    contents->marker = p[0];
    // The hint is little-endian: bytes 10 27 give 10000.
    contents->sizeHint = quint16(p[1] | (p[2] << 8));
    const int streamOffset = markerOffset + blockformat::sectionPrefixSize;
    // The stream runs to the end of the block, which checkLengths made equal to sectionLength
    // minus the prefix.
    contents->compressedLength = block.size() - streamOffset;
    QString why;
    if (!inflateSection(p + blockformat::sectionPrefixSize, contents->compressedLength,
                        contents->sizeHint, &contents->section, &why)) {
        // The inflate reason is reported at the block offset where the compressed stream starts.
        return failInBlock(contents, streamOffset, why);
    }
    contents->sectionRead = true;
    return true;
}

bool readPageTable(BlockContents *contents)
{
    SectionCursor cursor(contents->section, contents);
    quint8 pageCount = 0;
    if (!cursor.readByte("the page count", &pageCount))
        return false;
    contents->pageCount = pageCount;
    contents->pageCountRead = true;
    // The count is one byte, so the table holds at most 255 entries.
    contents->pages.reserve(pageCount);
    for (int i = 0; i < pageCount; ++i) {
        PageTableEntry entry;
        // The entry's start offset, used by the empty-name and duplicate messages below.
        entry.sectionOffset = cursor.offset();
        quint8 nameLength = 0;
        if (!cursor.readByte("the page name length", &nameLength) ||
            !cursor.readBytes("the page name", nameLength, &entry.name) ||
            !cursor.readBytes("the page password", blockformat::pagePasswordSize,
                              &entry.password) ||
            !cursor.readByte("the password flag", &entry.passwordFlag) ||
            !cursor.readBigEndian16("the page index", &entry.pageIndex)) {
            // The cursor has already recorded which field ran out, so this only stops the loop.
            return false;
        }
        // The project cannot hold two pages of one name, nor one without a
        // name, nor can two entries share an index: such a table is no
        // project's and could not be restored.
        if (entry.name.isEmpty())
            return failInSection(contents, entry.sectionOffset,
                                 QStringLiteral("page without a name"));
        // Each new entry is compared with every earlier one, on both name and index.
        for (const PageTableEntry &earlier : contents->pages) {
            if (earlier.name == entry.name) {
                return failInSection(contents, entry.sectionOffset,
                                     QStringLiteral("page name \"%1\" appears twice")
                                         .arg(QString::fromLocal8Bit(entry.name)));
            }
            if (earlier.pageIndex == entry.pageIndex) {
                return failInSection(
                    contents, entry.sectionOffset,
                    QStringLiteral("page index %1 appears twice").arg(entry.pageIndex));
            }
        }
        contents->pages.append(entry);
    }
    // Saved before the read, so a fault about the count points at the count and not at the
    // descriptors.
    const int countOffset = cursor.offset();
    quint32 valueCount = 0;
    if (!cursor.readLittleEndian32("the value count", &valueCount))
        return false;
    contents->valueCount = valueCount;
    contents->valueCountRead = true;
    contents->descriptorOffset = cursor.offset();
    // Every descriptor takes at least 3 bytes: a larger count cannot be met.
    if (valueCount > quint32(cursor.remaining() / blockformat::descriptorSize)) {
        return failInSection(contents, countOffset,
                             QStringLiteral("value count %1 needs more than the %2 bytes of "
                                            "descriptors that follow")
                                 .arg(valueCount)
                                 .arg(cursor.remaining()));
    }
    return true;
}

} // namespace

bool readBlock(const QByteArray &block, BlockContents *contents)
{
    *contents = BlockContents();
    if (!readHeader(block, contents))
        return false;
    // Must be set before checkLengths, which skips its prefix check for legacy blocks.
    contents->legacy = contents->sectionLength == 0;
    if (!checkLengths(block, contents))
        return false;
    // Copied only after the lengths agree, so the range lies inside the block.
    contents->image = block.mid(blockformat::imageOffset, int(contents->imageLength));
    if (!readSection(block, contents))
        return false;
    return readPageTable(contents);
}

// Holds raw pointers to image and stream, which the caller must keep alive during the walk.
// faultBase is added to stream offsets so messages give page section offsets.
DescriptorWalker::DescriptorWalker(const uchar *image, int imageLength, const uchar *stream,
                                   int streamLength, int faultBase)
    : m_image(image), m_imageLength(imageLength), m_stream(stream), m_streamLength(streamLength),
      m_faultBase(faultBase)
{
}

// Without this call, next accepts any page index.
void DescriptorWalker::setKnownPages(const std::bitset<256> &pages)
{
    m_knownPages = pages;
    m_checkPages = true;
}

bool DescriptorWalker::fail(int streamOffset, const QString &what)
{
    m_fault = QStringLiteral("page section offset %1: %2")
                  .arg(qint64(m_faultBase) + streamOffset)
                  .arg(what);
    return false;
}

// Each call reads one descriptor and moves the V offset past the value's width. Calls are made
// once per value in the count.
bool DescriptorWalker::next(ValueDescriptor *descriptor)
{
    // Gap bytes: one per V byte that no value covers. Work on copies so that
    // a fault leaves the walk where it was.
    int pos = m_pos;
    int vOffset = m_vOffset;
    // Each gap byte skips one V byte: with V offset 0, two gap bytes followed by a descriptor give
    // that value the address 2.
    while (pos < m_streamLength && m_stream[pos] == blockformat::gapByte) {
        if (vOffset >= m_imageLength) {
            return fail(pos, QStringLiteral("gap bytes run past the end of the %1-byte V image")
                                 .arg(m_imageLength));
        }
        ++pos;
        ++vOffset;
    }
    // Only gap bytes were left, yet the caller still expects a descriptor.
    if (pos == m_streamLength)
        return fail(pos,
                    QStringLiteral("the descriptor stream ends before the value count is met"));
    const int remaining = m_streamLength - pos;
    if (remaining < blockformat::descriptorSize) {
        return fail(pos, QStringLiteral("value descriptor needs %1 bytes, but only %2 remain")
                             .arg(blockformat::descriptorSize)
                             .arg(remaining));
    }
    ValueDescriptor d;
    d.streamOffset = pos;
    d.address = vOffset;
    d.tag = m_stream[pos];
    d.continuation = m_stream[pos + 1];
    d.pageIndex = m_stream[pos + 2];
    if (!blockformat::isValidTag(d.tag))
        return fail(pos, QStringLiteral("invalid value type tag %1").arg(d.tag));
    int size = blockformat::descriptorSize;
    // String tags use the longer descriptor, whose fourth byte is the length.
    if (blockformat::tagHasStringLength(d.tag)) {
        size = blockformat::stringDescriptorSize;
        if (remaining < size) {
            return fail(pos, QStringLiteral("string descriptor needs %1 bytes, but only %2 remain")
                                 .arg(size)
                                 .arg(remaining));
        }
        d.stringLength = m_stream[pos + 3];
    }
    // Page indices come from one byte and are looked up in the set built by knownPages.
    if (m_checkPages && !m_knownPages.test(d.pageIndex)) {
        return fail(pos, QStringLiteral("value at V offset %1 names page index %2, which the page "
                                        "table does not list")
                             .arg(vOffset)
                             .arg(d.pageIndex));
    }
    // The width must fit between this value's offset and the end of the V image, and is checked
    // before any image byte is read.
    d.width = blockformat::tagWidth(d.tag, d.stringLength);
    if (d.width > m_imageLength - vOffset) {
        return fail(pos, QStringLiteral("value of tag %1 at V offset %2 needs %3 bytes, but the "
                                        "V image ends at %4")
                             .arg(d.tag)
                             .arg(vOffset)
                             .arg(d.width)
                             .arg(m_imageLength));
    }
    switch (d.tag) {
    case blockformat::TagByteString:
        // width >= 1 here, so the length byte lies inside the image.
        if (m_image[vOffset] != d.stringLength) {
            return fail(pos, QStringLiteral("string length %1 differs from the length byte %2 at "
                                            "V offset %3")
                                 .arg(d.stringLength)
                                 .arg(m_image[vOffset])
                                 .arg(vOffset));
        }
        break;
    case blockformat::TagWordChars:
        if (d.stringLength != 2)
            return fail(pos,
                        QStringLiteral("word characters of length %1, not 2").arg(d.stringLength));
        break;
    case blockformat::TagDWordChars:
        if (d.stringLength != 4) {
            return fail(
                pos,
                QStringLiteral("double-word characters of length %1, not 4").arg(d.stringLength));
        }
        break;
    default:
        break;
    }
    // The copies are committed only here, so after a fault the walk stays where it was.
    m_pos = pos + size;
    m_vOffset = vOffset + d.width;
    *descriptor = d;
    return true;
}

std::bitset<256> knownPages(const BlockContents &contents)
{
    // Indices are 16-bit in the table, but the set covers only the 256 values a descriptor byte
    // can name.
    std::bitset<256> pages;
    for (const PageTableEntry &entry : contents.pages) {
        // A page index beyond 255 can never be named by a descriptor.
        if (entry.pageIndex < 256)
            pages.set(entry.pageIndex);
    }
    return pages;
}

QString firstFault(const QByteArray &block)
{
    // The empty block is sound: it stands for a project without data pages.
    if (block.isEmpty())
        return QString();
    BlockContents contents;
    if (!readBlock(block, &contents))
        return contents.fault;
    const QByteArray &section = contents.section;
    // The walker spans from the first descriptor to the end of the section. Using descriptorOffset
    // as faultBase turns its stream offsets into section offsets.
    DescriptorWalker walker(bytesOf(contents.image), contents.image.size(),
                            bytesOf(section) + contents.descriptorOffset,
                            section.size() - contents.descriptorOffset, contents.descriptorOffset);
    walker.setKnownPages(knownPages(contents));
    ValueDescriptor descriptor;
    // Walks exactly valueCount descriptors and returns the first fault met. An empty string means
    // the block passed every check.
    for (quint32 i = 0; i < contents.valueCount; ++i) {
        if (!walker.next(&descriptor))
            return walker.fault();
    }
    return QString();
}

} // namespace blockreader
