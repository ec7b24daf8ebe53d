/*
 * Parses a compiled block and checks it against the layout in blockformat.h. readBlock runs the
 * steps in a fixed order: the header, the agreement of its lengths, the V image, then the page
 * section, and finally the page table with its value count. The page section is either inflated
 * or, for a legacy block, built to stand for one. Each step sets a flag in BlockContents, or a
 * fault if it fails, so a caller can see how far a broken block got. walkDescriptors then needs
 * the filled contents: a DescriptorWalker steps over the descriptor stream from descriptorOffset,
 * trying a quick path first and falling back to a checked one that can word the fault.
 * firstFaultOf joins both parts.
 */
#include "block/blockreader.h"

#include "block/blockformat.h"
#include "common/byteorder.h"

#include <zlib.h>

#include <algorithm>

namespace blockreader {
namespace {

const uchar *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uchar *>(bytes.constData());
}

// Keeps both the structured fault and its text; returning false lets callers write return
// setFault(...).
bool setFault(BlockContents *contents, const block::Fault &fault)
{
    contents->failure = fault;
    contents->fault = fault.text();
    return false;
}

// Offsets of these faults count from the start of the whole block.
bool failInBlock(BlockContents *contents, qint64 offset, const QString &what)
{
    return setFault(contents, block::makeFault("block", offset, what));
}

// Offsets of these faults count from the start of the inflated page section, not from the block.
bool failInSection(BlockContents *contents, qint64 offset, const QString &what)
{
    return setFault(contents, block::makeFault("page section", offset, what));
}

// The page section a block without one stands for: one page "USER0" without
// password, and one hexadecimal byte value per image byte with no gaps.
QByteArray legacySection(int imageLength)
{
    QByteArray section;
    // sizeof includes the terminating NUL, so for USER0 the length is 6 - 1 = 5.
    const int nameLength = int(sizeof(blockformat::legacyPageName)) - 1;
    // 1 page count + 1 name length + 5 name + 7 further entry bytes + 4 count = 18 bytes before
    // the descriptors, plus 3 per image byte; the legacy bound in readSection uses the same 18.
    section.reserve(1 + 1 + nameLength + blockformat::pageEntryFixedSize - 1 +
                    blockformat::valueCountSize + imageLength * blockformat::descriptorSize);
    section.append(char(1));
    section.append(char(nameLength));
    section.append(blockformat::legacyPageName, nameLength);
    section.append(blockformat::pagePasswordSize, '\0');
    section.append('\0'); // password flag
    section.append('\0'); // page index 0, big-endian
    section.append('\0');
    // One value per image byte, so the count equals the image length.
    common::appendLittleEndian(section, quint32(imageLength));
    // Each descriptor is tag, continuation 0 and page index 0; no gap bytes come before any of
    // them, because every byte is covered.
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
    // The hint is at most 16 bits, so a hint of 300 still starts with 4096 bytes; a larger start
    // never exceeds the bound.
    buffer.resize(std::min(std::max(sizeHint, 4096), maxSectionSize));
    int produced = 0;
    int result = Z_OK;
    for (;;) {
        // The buffer grows only once it is full, so there is always output room when inflate is
        // called.
        if (produced == buffer.size()) {
            if (buffer.size() >= maxSectionSize) {
                *why = QStringLiteral("the page section inflates beyond %1 bytes, more than any "
                                      "project can produce")
                           .arg(maxSectionSize);
                inflateEnd(&zs);
                return false;
            }
            // Doubling, capped at the bound: 4096, 8192 and so on, and the last step lands exactly
            // on maxSectionSize.
            buffer.resize(std::min<qsizetype>(qsizetype(buffer.size()) * 2, maxSectionSize));
        }
        zs.next_out = reinterpret_cast<Bytef *>(buffer.data()) + produced;
        zs.avail_out = uInt(buffer.size() - produced);
        result = inflate(&zs, Z_NO_FLUSH);
        // How much was written is worked out from the room left, because inflate moves next_out by
        // itself.
        produced = buffer.size() - int(zs.avail_out);
        // An end that arrives just as the buffer reaches the bound is still accepted, because this
        // check comes before the growth check.
        if (result == Z_STREAM_END)
            break;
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
    inflateEnd(&zs);
    buffer.resize(produced);
    *out = buffer;
    return true;
}

bool readHeader(const QByteArray &block, BlockContents *contents)
{
    block::ByteCursor cursor(block, "block");
    // Once 36 bytes are known to be there, none of the reads below can fail, so their results are
    // not checked.
    if (cursor.remaining() < blockformat::headerSize) {
        return failInBlock(contents, block.size(),
                           QStringLiteral("the block ends inside its %1-byte header")
                               .arg(blockformat::headerSize));
    }
    cursor.readBytes("the fixed bytes", blockformat::fixedBytesSize, &contents->fixedBytes);
    cursor.readBigEndian32("the block length", &contents->blockLength);
    cursor.readBytes("the time stamp", blockformat::stampSize, &contents->stamp);
    cursor.readBigEndian32("the section length", &contents->sectionLength);
    cursor.readBigEndian32("the image length", &contents->imageLength);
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
    // The stored length must match the real size first; only then does it make sense to check how
    // it is split.
    if (blockLength != size) {
        return failInBlock(contents, blockformat::blockLengthOffset,
                           QStringLiteral("block length %1 does not match the block size %2")
                               .arg(blockLength)
                               .arg(size));
    }
    // The section length already counts its 3 prefix bytes: for a 100-byte image and a 50-byte
    // stream, 36 + 100 + 53 = 189.
    if (blockLength != blockformat::headerSize + imageLength + sectionLength) {
        return failInBlock(contents, blockformat::imageLengthOffset,
                           QStringLiteral("block length %1 is not 36 + image length %2 + "
                                          "section length %3")
                               .arg(blockLength)
                               .arg(imageLength)
                               .arg(sectionLength));
    }
    // A legacy block has section length 0, so it skips the check for the marker and hint.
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
    const int imageLength = int(contents->imageLength);
    if (contents->legacy) {
        // The same bound as for an inflated section: three descriptor bytes
        // per image byte would otherwise let a large image claim far more.
        const qint64 legacySize = 18 + qint64(imageLength) * blockformat::descriptorSize;
        // The synthesized section is 3N + 18 bytes, so an image of 1000 bytes would stand for 3018
        // section bytes.
        if (legacySize > maxSectionSize) {
            return failInBlock(contents, blockformat::imageLengthOffset,
                               QStringLiteral("a block without page section and an image of %1 "
                                              "bytes stands for a page section of %2 bytes, more "
                                              "than any project can produce")
                                   .arg(imageLength)
                                   .arg(legacySize));
        }
        contents->section = legacySection(imageLength);
        // (N + 6) * 3 equals the synthesized size 3N + 18, kept to its low 16 bits just as a
        // stored hint would be.
        contents->sizeHint = quint16((imageLength + 6) * 3);
        contents->sectionRead = true;
        return true;
    }
    // checkLengths has made sure that the marker and the hint are there.
    const int markerOffset = blockformat::imageOffset + imageLength;
    // The cursor starts at the marker but reports its offsets as block offsets, through its base
    // markerOffset.
    block::ByteCursor cursor(bytesOf(block) + markerOffset, block.size() - markerOffset, "block",
                             markerOffset);
    cursor.readByte("the section marker", &contents->marker);
    cursor.readLittleEndian16("the section size hint", &contents->sizeHint);
    if (cursor.failed())
        return setFault(contents, cursor.fault());
    const int streamOffset = int(cursor.offset());
    // The remaining bytes are sectionLength - 3, the zlib stream alone, because checkLengths tied
    // the block's size to the sum.
    contents->compressedLength = cursor.remaining();
    const uchar *p = bytesOf(block) + markerOffset;
    QString why;
    if (!inflateSection(p + blockformat::sectionPrefixSize, contents->compressedLength,
                        contents->sizeHint, &contents->section, &why)) {
        return failInBlock(contents, streamOffset, why);
    }
    contents->sectionRead = true;
    return true;
}

// The project cannot hold two pages of one name, nor one without a name,
// nor can two entries share an index: such a table is no project's and could
// not be restored.
bool checkPageEntry(BlockContents *contents, const PageTableEntry &entry)
{
    if (entry.name.isEmpty())
        return failInSection(contents, entry.sectionOffset, QStringLiteral("page without a name"));
    // Each entry is compared only with the ones accepted before it, so the second of two
    // duplicates is the one reported.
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
    return true;
}

bool readPageEntry(block::ByteCursor &cursor, PageTableEntry *entry)
{
    // Taken before any reads, so a fault anywhere in the entry points at the entry's first byte.
    entry->sectionOffset = int(cursor.offset());
    quint8 nameLength = 0;
    cursor.readByte("the page name length", &nameLength);
    cursor.readBytes("the page name", nameLength, &entry->name);
    cursor.readBytes("the page password", blockformat::pagePasswordSize, &entry->password);
    cursor.readByte("the password flag", &entry->passwordFlag);
    cursor.readBigEndian16("the page index", &entry->pageIndex);
    // The reads are chained and checked only once at the end.
    return !cursor.failed();
}

bool readValueCount(block::ByteCursor &cursor, BlockContents *contents)
{
    const qint64 countOffset = cursor.offset();
    quint32 valueCount = 0;
    if (!cursor.readLittleEndian32("the value count", &valueCount))
        return setFault(contents, cursor.fault());
    contents->valueCount = valueCount;
    contents->valueCountRead = true;
    // This is a position in the inflated section, and walkDescriptors starts its stream from it.
    contents->descriptorOffset = cursor.position();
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

bool readPageTable(BlockContents *contents)
{
    block::ByteCursor cursor(contents->section, "page section");
    quint8 pageCount = 0;
    if (!cursor.readByte("the page count", &pageCount))
        return setFault(contents, cursor.fault());
    contents->pageCount = pageCount;
    contents->pageCountRead = true;
    // The count is a single byte, so at most 255 entries are reserved.
    contents->pages.reserve(pageCount);
    for (int i = 0; i < pageCount; ++i) {
        PageTableEntry entry;
        if (!readPageEntry(cursor, &entry))
            return setFault(contents, cursor.fault());
        if (!checkPageEntry(contents, entry))
            return false;
        contents->pages.append(entry);
    }
    return readValueCount(cursor, contents);
}

} // namespace

bool readBlock(const QByteArray &block, BlockContents *contents)
{
    *contents = BlockContents();
    if (!readHeader(block, contents))
        return false;
    // Must be set before checkLengths, which relaxes the section prefix check for legacy blocks.
    contents->legacy = contents->sectionLength == 0;
    if (!checkLengths(block, contents))
        return false;
    // checkLengths has bounded the image by the block's size.
    block::ByteCursor cursor(block, "block");
    cursor.skip("the header", blockformat::headerSize);
    // The image length has already been checked against the block's size, so this read can only
    // fail through the cursor.
    if (!cursor.readBytes("the V image", int(contents->imageLength), &contents->image))
        return setFault(contents, cursor.fault());
    if (!readSection(block, contents))
        return false;
    return readPageTable(contents);
}

DescriptorWalker::DescriptorWalker(const uchar *image, int imageLength, const uchar *stream,
                                   int streamLength, int faultBase)
    : m_image(image), m_imageLength(imageLength),
      m_cursor(stream, streamLength, "page section", faultBase)
{
}

void DescriptorWalker::setKnownPages(const std::bitset<256> &pages)
{
    m_knownPages = pages;
    // Until this is called, any page index is accepted.
    m_checkPages = true;
}

// Gap bytes: one per V byte that no value covers.
bool DescriptorWalker::skipGaps(int *vOffset)
{
    while (!m_cursor.atEnd() && m_cursor.peek() == blockformat::gapByte) {
        // A gap at the first byte past the image would place the next value outside the image, so
        // it is refused there.
        if (*vOffset >= m_imageLength) {
            return m_cursor.fail(QStringLiteral("gap bytes run past the end of the %1-byte V image")
                                     .arg(m_imageLength));
        }
        m_cursor.skip("a gap byte", 1);
        ++*vOffset;
    }
    // Stream end after gaps is a fault, because the walker is only asked for a value while the
    // count is still unmet.
    if (m_cursor.atEnd())
        return m_cursor.fail(
            QStringLiteral("the descriptor stream ends before the value count is met"));
    return true;
}

bool DescriptorWalker::checkStringLength(const ValueDescriptor &d)
{
    const int at = d.streamOffset;
    // For a "..." string of 3 characters the width is 4, and the image byte at the address must
    // hold 3. Byte characters (tag 29) have nothing to check.
    switch (d.tag) {
    case blockformat::TagByteString:
        // width >= 1 here, so the length byte lies inside the image.
        if (m_image[d.address] != d.stringLength) {
            return m_cursor.failAt(at, QStringLiteral("string length %1 differs from the length "
                                                      "byte %2 at V offset %3")
                                           .arg(d.stringLength)
                                           .arg(m_image[d.address])
                                           .arg(d.address));
        }
        return true;
    case blockformat::TagWordChars:
        if (d.stringLength != 2)
            return m_cursor.failAt(
                at, QStringLiteral("word characters of length %1, not 2").arg(d.stringLength));
        return true;
    case blockformat::TagDWordChars:
        if (d.stringLength != 4)
            return m_cursor.failAt(
                at,
                QStringLiteral("double-word characters of length %1, not 4").arg(d.stringLength));
        return true;
    default:
        return true;
    }
}

bool DescriptorWalker::checkDescriptor(const ValueDescriptor &d)
{
    const int at = d.streamOffset;
    if (m_checkPages && !m_knownPages.test(d.pageIndex)) {
        return m_cursor.failAt(at, QStringLiteral("value at V offset %1 names page index %2, "
                                                  "which the page table does not list")
                                       .arg(d.address)
                                       .arg(d.pageIndex));
    }
    // This is written as a subtraction so that address + width cannot overflow; the address is at
    // most the image length, because skipGaps stops there.
    if (d.width > m_imageLength - d.address) {
        return m_cursor.failAt(at, QStringLiteral("value of tag %1 at V offset %2 needs %3 bytes, "
                                                  "but the V image ends at %4")
                                       .arg(d.tag)
                                       .arg(d.address)
                                       .arg(d.width)
                                       .arg(m_imageLength));
    }
    return checkStringLength(d);
}

// The checks of checkDescriptor without their fault texts.
bool DescriptorWalker::isSound(const ValueDescriptor &d) const
{
    // These conditions must stay the same as in checkDescriptor and checkStringLength; otherwise
    // the quick path would accept a value that the checked path refuses, or the other way round.
    if ((m_checkPages && !m_knownPages.test(d.pageIndex)) || d.width > m_imageLength - d.address)
        return false;
    switch (d.tag) {
    case blockformat::TagByteString:
        return m_image[d.address] == d.stringLength;
    case blockformat::TagWordChars:
        return d.stringLength == 2;
    case blockformat::TagDWordChars:
        return d.stringLength == 4;
    default:
        return true;
    }
}

// The walk over a sound descriptor and the gaps before it, straight over the
// stream bytes; false, with nothing moved, wherever anything would fail, so
// that next() takes the checked path and tells the fault.
bool DescriptorWalker::nextSound(ValueDescriptor *descriptor)
{
    const uchar *data = m_cursor.data();
    // This is the full stream length, because data() points at the stream's start and not at the
    // current position.
    const int size = m_cursor.position() + m_cursor.remaining();
    int at = m_cursor.position();
    int vOffset = m_vOffset;
    // Gaps stop at the image's end, so an overrun is left to skipGaps to report.
    while (at < size && data[at] == blockformat::gapByte && vOffset < m_imageLength) {
        ++at;
        ++vOffset;
    }
    // At least four bytes are asked for even for a three-byte descriptor, so a final plain
    // descriptor with exactly three bytes left takes the checked path, which accepts it.
    if (size - at < blockformat::stringDescriptorSize || !blockformat::isValidTag(data[at]))
        return false;
    ValueDescriptor d;
    d.streamOffset = at;
    // The section offset moves forward by the same number of bytes as the stream position.
    d.sectionOffset = int(m_cursor.offset() + (at - m_cursor.position()));
    d.address = vOffset;
    d.tag = data[at];
    d.continuation = data[at + 1];
    d.pageIndex = data[at + 2];
    const bool hasLength = blockformat::tagHasStringLength(d.tag);
    if (hasLength)
        d.stringLength = data[at + 3];
    d.width = blockformat::tagWidth(d.tag, d.stringLength);
    if (!isSound(d))
        return false;
    // The cursor moves only after everything has passed, covering the gaps plus 3 or 4 descriptor
    // bytes.
    m_cursor.advance(at - m_cursor.position() +
                     (hasLength ? blockformat::stringDescriptorSize : blockformat::descriptorSize));
    m_vOffset = vOffset + d.width;
    *descriptor = d;
    return true;
}

bool DescriptorWalker::next(ValueDescriptor *descriptor)
{
    // A fault leaves the walk where it was, and every later call fails alike.
    if (m_cursor.failed())
        return false;
    // The checked path below is reached only when the quick one refuses. It either reports the
    // fault or accepts a descriptor that the quick path's four-byte requirement turned away.
    if (nextSound(descriptor))
        return true;
    const int saved = m_cursor.position();
    int vOffset = m_vOffset;
    ValueDescriptor d;
    // On any fault the position goes back to where this call began, so the walk has not moved.
    const auto failed = [&]() {
        m_cursor.rewind(saved);
        return false;
    };
    if (!skipGaps(&vOffset))
        return failed();
    d.streamOffset = m_cursor.position();
    d.sectionOffset = int(m_cursor.offset());
    d.address = vOffset;
    // This is counted after the gaps, so it is the number of bytes available for the descriptor
    // itself.
    const int remaining = m_cursor.remaining();
    if (remaining < blockformat::descriptorSize) {
        m_cursor.fail(QStringLiteral("value descriptor needs %1 bytes, but only %2 remain")
                          .arg(blockformat::descriptorSize)
                          .arg(remaining));
        return failed();
    }
    m_cursor.readByte("the value type tag", &d.tag);
    m_cursor.readByte("the continuation flag", &d.continuation);
    m_cursor.readByte("the page index", &d.pageIndex);
    if (!blockformat::isValidTag(d.tag)) {
        m_cursor.failAt(d.streamOffset, QStringLiteral("invalid value type tag %1").arg(d.tag));
        return failed();
    }
    if (blockformat::tagHasStringLength(d.tag)) {
        // The three bytes already read are included in remaining, so a string descriptor needs
        // four.
        if (remaining < blockformat::stringDescriptorSize) {
            m_cursor.failAt(d.streamOffset,
                            QStringLiteral("string descriptor needs %1 bytes, but only %2 remain")
                                .arg(blockformat::stringDescriptorSize)
                                .arg(remaining));
            return failed();
        }
        m_cursor.readByte("the string length", &d.stringLength);
    }
    d.width = blockformat::tagWidth(d.tag, d.stringLength);
    if (!checkDescriptor(d))
        return failed();
    m_vOffset = vOffset + d.width;
    *descriptor = d;
    return true;
}

std::bitset<256> knownPages(const BlockContents &contents)
{
    std::bitset<256> pages;
    for (const PageTableEntry &entry : contents.pages) {
        // A page index beyond 255 can never be named by a descriptor.
        if (entry.pageIndex < 256)
            pages.set(entry.pageIndex);
    }
    return pages;
}

block::Fault walkDescriptors(const BlockContents &contents, QVector<ValueDescriptor> *descriptors)
{
    const QByteArray &section = contents.section;
    // The image is read from contents.image, and the descriptor stream starts at descriptorOffset
    // within the inflated section.
    DescriptorWalker walker(bytesOf(contents.image), contents.image.size(),
                            bytesOf(section) + contents.descriptorOffset,
                            section.size() - contents.descriptorOffset, contents.descriptorOffset);
    walker.setKnownPages(knownPages(contents));
    // A null list only validates the walk; otherwise the values are added to what the list already
    // holds.
    if (descriptors)
        descriptors->reserve(descriptors->size() + int(contents.valueCount));
    ValueDescriptor descriptor;
    // Exactly valueCount descriptors are walked, and the first that fails ends the walk with its
    // fault.
    for (quint32 i = 0; i < contents.valueCount; ++i) {
        if (!walker.next(&descriptor))
            return walker.failure();
        if (descriptors)
            descriptors->append(descriptor);
    }
    // An empty Fault means the walk succeeded.
    return block::Fault();
}

block::Fault firstFaultOf(const QByteArray &block)
{
    // The empty block is sound: it stands for a project without data pages.
    if (block.isEmpty())
        return block::Fault();
    BlockContents contents;
    // A block whose header, lengths, section or page table fails is reported before any descriptor
    // is walked.
    if (!readBlock(block, &contents))
        return contents.failure;
    return walkDescriptors(contents, nullptr);
}

QString firstFault(const QByteArray &block)
{
    // The same check as firstFaultOf, given as text alone.
    return firstFaultOf(block).text();
}

} // namespace blockreader
