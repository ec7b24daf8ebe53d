#include "block/blockwriter.h"

#include "block/blockformat.h"
#include "common/byteorder.h"

#include <prjconvert.h>

#include <algorithm>
#include <cstring>

namespace blockwriter {
namespace {

void putBigEndian32(QByteArray &block, int offset, int value)
{
    const QByteArray bytes = intToByteArray(value);
    std::memcpy(block.data() + offset, bytes.constData(), 4);
}

int descriptorSize(const ValueRecord &record)
{
    return blockformat::tagHasStringLength(uchar(record.typeTag))
               ? blockformat::stringDescriptorSize
               : blockformat::descriptorSize;
}

template <typename Records> void sortAndFill(Records &records)
{
    // Start addresses are distinct except where a value of no bytes shares
    // its start with the next value of its line; putting the empty one first
    // keeps every gap non-negative.
    const auto before = [](const ValueRecord &a, const ValueRecord &b) {
        if (a.startAddress != b.startAddress)
            return a.startAddress < b.startAddress;
        return a.length == 0 && b.length != 0;
    };
    // Pages usually list their values in address order already.
    if (!std::is_sorted(records.begin(), records.end(), before))
        std::stable_sort(records.begin(), records.end(), before);
    // The gap counts from the furthest byte described so far. A value of no
    // bytes may lie inside the bytes of a value of another line; measuring
    // from its own end would move every later value up and leave a stream
    // that runs past the image. The reader walks such an empty value at the
    // end of the value that covers its address.
    qint64 previousEnd = 0;
    for (ValueRecord &record : records) {
        record.gap = qint32(record.startAddress - previousEnd);
        previousEnd = std::max(previousEnd, qint64(record.startAddress) + record.length);
    }
}

template <typename Records>
QByteArray buildSection(const PageEntry *pages, int pageCount, int valueCount,
                        const Records &records)
{
    using namespace blockformat;
    int size = 1 + valueCountSize;
    for (int i = 0; i < pageCount; ++i)
        size += pageEntryFixedSize + pages[i].name.size();
    for (const ValueRecord &record : records)
        size += std::max(record.gap, 0) + descriptorSize(record);

    QByteArray section;
    section.reserve(size);
    section.append(char(pageCount & 0xFF));
    for (int i = 0; i < pageCount; ++i) {
        const PageEntry &page = pages[i];
        section.append(char(page.nameLength));
        section.append(page.name);
        section.append(page.password.leftJustified(pagePasswordSize, '\0', true));
        section.append(char(page.passwordFlag));
        section.append(shortToByteArray(page.pageIndex));
    }
    common::appendLittleEndian(section, quint32(valueCount));
    // The descriptors are written straight into the bytes counted above,
    // not appended one byte at a time.
    const int head = section.size();
    section.resize(size);
    char *out = section.data() + head;
    for (const ValueRecord &record : records) {
        if (record.gap > 0)
            out = std::fill_n(out, record.gap, char(gapByte));
        *out++ = record.typeTag;
        *out++ = char(record.continuation);
        *out++ = char(record.pageIndex);
        if (tagHasStringLength(uchar(record.typeTag)))
            *out++ = char(record.stringLength);
    }
    section.resize(int(out - section.constData()));
    return section;
}

} // namespace

void sortAndFillGaps(QList<ValueRecord> &records)
{
    sortAndFill(records);
}

void sortAndFillGaps(std::vector<ValueRecord> &records)
{
    sortAndFill(records);
}

QByteArray buildPageSection(const PageEntry *pages, int pageCount, int valueCount,
                            const QList<ValueRecord> &records)
{
    return buildSection(pages, pageCount, valueCount, records);
}

QByteArray buildPageSectionFromRecords(const PageEntry *pages, int pageCount, int valueCount,
                                       const std::vector<ValueRecord> &records)
{
    return buildSection(pages, pageCount, valueCount, records);
}

QByteArray assembleBlock(const QByteArray &stamp, const QByteArray &vImage,
                         const QByteArray &pageSection)
{
    using namespace blockformat;
    // qCompress puts the uncompressed length in front of the zlib stream as
    // 4 big-endian bytes; the block carries its own 16-bit hint instead.
    const QByteArray compressed = qCompress(pageSection, -1);
    const int streamSize = std::max<qsizetype>(compressed.size() - 4, 0);
    const int sectionLength = streamSize + sectionPrefixSize;

    QByteArray block;
    block.reserve(headerSize + vImage.size() + sectionLength);
    block.append(reinterpret_cast<const char *>(headerTemplate), headerSize);
    std::memcpy(block.data() + stampOffset, stamp.constData(),
                std::min<qsizetype>(stamp.size(), stampSize));
    putBigEndian32(block, sectionLengthOffset, sectionLength);
    putBigEndian32(block, imageLengthOffset, vImage.size());

    block.append(vImage);
    block.append(char(sectionMarker));
    common::appendLittleEndian(block, quint16(pageSection.size() & 0xFFFF));
    block.append(compressed.constData() + (compressed.size() - streamSize), streamSize);

    putBigEndian32(block, blockLengthOffset, block.size());
    return block;
}

} // namespace blockwriter
