// The compiled block writer: page section bytes, record order and gaps, and
// the block around the compressed section.
#include "block/blockformat.h"
#include "block/blockwriter.h"
#include "testproject.h"

#include <prjconvert.h>

#include <gtest/gtest.h>

namespace {

ValueRecord record(int start, int length, int tag, int continuation, int page, int stringLength = 0)
{
    ValueRecord r;
    r.startAddress = start;
    r.length = length;
    r.typeTag = char(tag);
    r.continuation = quint8(continuation);
    r.pageIndex = quint8(page);
    r.stringLength = quint8(stringLength);
    return r;
}

PageEntry page(const QByteArray &name, const QByteArray &password, int flag, int index)
{
    PageEntry p;
    p.name = name;
    p.nameLength = quint8(name.size());
    p.password = password;
    p.passwordFlag = quint8(flag);
    p.pageIndex = quint16(index);
    return p;
}

// The page section back from a block: the size hint as qCompress's 4-byte
// big-endian prefix in front of the stream.
QByteArray sectionOf(const QByteArray &block)
{
    const int n = int(byteArrayToUInt(block.mid(32, 4), 4));
    const uchar lo = uchar(block.at(37 + n));
    const uchar hi = uchar(block.at(38 + n));
    QByteArray prefixed("\x00\x00", 2);
    prefixed.append(char(hi));
    prefixed.append(char(lo));
    return qUncompress(prefixed + block.mid(39 + n));
}

TEST(BlockWriterSort, OrdersByAddressAndFillsGaps)
{
    QList<ValueRecord> records = {
        record(20, 2, 10, 0, 1), // VW20 on the second page
        record(10, 1, 2, 0, 0),  // VB10 on the first
        record(0, 4, 23, 0, 2),
    };
    blockwriter::sortAndFillGaps(records);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].startAddress, 0);
    EXPECT_EQ(records[0].gap, 0);
    EXPECT_EQ(records[1].startAddress, 10);
    EXPECT_EQ(records[1].gap, 6); // 10 - (0 + 4)
    EXPECT_EQ(records[2].startAddress, 20);
    EXPECT_EQ(records[2].gap, 9); // 20 - (10 + 1)
}

TEST(BlockWriterSort, EmptyValueComesBeforeTheValueSharingItsStart)
{
    // `VB5 '', 7` gives a record of no bytes at 5 and the number at 5.
    QList<ValueRecord> records = {record(5, 1, 3, 1, 0), record(5, 0, 29, 0, 0)};
    blockwriter::sortAndFillGaps(records);
    EXPECT_EQ(records[0].length, 0);
    EXPECT_EQ(records[0].gap, 5);
    EXPECT_EQ(records[1].length, 1);
    EXPECT_EQ(records[1].gap, 0);
}

TEST(BlockWriterSort, EmptyValueInsideAnotherValueKeepsLaterGapsExact)
{
    // `VB0 'ABCD'` on one line and `VB2 ''` on another, then `VB6 1`: the
    // empty value lies inside the four bytes at 0. The value at 6 must still
    // be two gap bytes behind the end of the string, not four behind 2.
    QList<ValueRecord> records = {record(0, 4, 29, 0, 0, 4), record(2, 0, 29, 0, 0),
                                  record(6, 1, 3, 0, 0)};
    blockwriter::sortAndFillGaps(records);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1].startAddress, 2);
    EXPECT_LE(records[1].gap, 0); // no gap bytes before the empty value
    EXPECT_EQ(records[2].startAddress, 6);
    EXPECT_EQ(records[2].gap, 2);
}

TEST(BlockWriterSection, EmptyProjectIsFiveZeroBytes)
{
    EXPECT_EQ(hexBytes(blockwriter::buildPageSection(nullptr, 0, 0, {})), "00 00 00 00 00");
}

TEST(BlockWriterSection, PageTableCountAndDescriptorStream)
{
    const PageEntry pages[] = {
        page("P1", QByteArray(4, '\0'), 0, 0),
        page("DATA", "\x01\x02\x03\x04", 2, 1),
    };
    QList<ValueRecord> records = {
        record(10, 1, 2, 0, 0),     // VB10 16#..
        record(20, 2, 10, 0, 1),    // VW20 16#....
        record(22, 2, 30, 1, 1, 2), // 'AB' behind it on the same line
    };
    blockwriter::sortAndFillGaps(records);
    const QByteArray section = blockwriter::buildPageSection(pages, 2, 3, records);
    const QByteArray expected = fromHex("02"
                                        "02 5031 00000000 00 0000"
                                        "04 44415441 01020304 02 0001"
                                        "03000000"
                                        "00000000000000000000 020000"
                                        "000000000000000000 0a0001"
                                        "1e010102");
    EXPECT_EQ(hexBytes(section), hexBytes(expected));
}

TEST(BlockWriterSection, PageCountAndValueCountKeepTheirOwnWidths)
{
    // 300 values: the count is 4 bytes little-endian; the page count byte
    // holds the low 8 bits of the count it is given.
    QList<ValueRecord> records;
    for (int a = 0; a < 300; ++a)
        records.append(record(a, 1, 3, a > 0, 0));
    blockwriter::sortAndFillGaps(records);
    const QByteArray section = blockwriter::buildPageSection(nullptr, 0, 300, records);
    EXPECT_EQ(hexBytes(section.left(5)), "00 2c 01 00 00");
    EXPECT_EQ(section.size(), 5 + 300 * 3);
}

TEST(BlockWriterBlock, HeaderLengthsImageAndSection)
{
    const QByteArray stamp = fromHex("a1 a2 a3 a4 a5");
    const QByteArray image = fromHex("00 01 02 ff");
    const QByteArray section = fromHex("00 01 00 00 00 03 00 00");
    const QByteArray block = blockwriter::assembleBlock(stamp, image, section);

    ASSERT_GE(block.size(), 39 + image.size());
    EXPECT_EQ(hexBytes(block.left(8)), "70 70 00 00 12 0a 00 01");
    EXPECT_EQ(byteArrayToUInt(block.mid(8, 4), 4), uint(block.size()));
    // The stamp goes over offset 12; the rest of the area keeps the template.
    EXPECT_EQ(hexBytes(block.mid(12, 16)), "a1 a2 a3 a4 a5 7c 89 b8 1d f3 03 58 b3 a3 1d f3");
    const uint sectionLength = byteArrayToUInt(block.mid(28, 4), 4);
    EXPECT_EQ(byteArrayToUInt(block.mid(32, 4), 4), uint(image.size()));
    EXPECT_EQ(uint(block.size()), 36 + image.size() + sectionLength);
    EXPECT_EQ(block.mid(36, 4), image);
    EXPECT_EQ(hexBytes(block.mid(40, 3)), "02 08 00"); // marker, hint 8 little-endian
    // The stream is exactly qCompress's output without its length prefix.
    EXPECT_EQ(block.mid(43), qCompress(section, -1).mid(4));
    EXPECT_EQ(sectionOf(block), section);
}

TEST(BlockWriterBlock, LongStampIsCutAtSixteenBytesAndEmptyImageIsAllowed)
{
    const QByteArray stamp(20, '\x11');
    const QByteArray section(5, '\0');
    const QByteArray block = blockwriter::assembleBlock(stamp, QByteArray(), section);
    EXPECT_EQ(block.mid(12, 16), QByteArray(16, '\x11'));
    EXPECT_EQ(byteArrayToUInt(block.mid(28, 4), 4), uint(block.size() - 36));
    EXPECT_EQ(byteArrayToUInt(block.mid(32, 4), 4), 0u);
    EXPECT_EQ(uchar(block.at(36)), 0x02);
    EXPECT_EQ(sectionOf(block), section);
}

TEST(BlockWriterBlock, SizeHintHoldsLowSixteenBitsOfALargeSection)
{
    QByteArray section(70000, '\0');
    section[0] = 1;
    const QByteArray block = blockwriter::assembleBlock(QByteArray(), fromHex("05"), section);
    // 70000 = 0x11170: the hint is 70 11.
    EXPECT_EQ(hexBytes(block.mid(37, 3)), "02 70 11");
    // The zlib stream still holds the whole section.
    QByteArray prefixed = fromHex("00 01 11 70") + block.mid(40);
    EXPECT_EQ(qUncompress(prefixed), section);
}

} // namespace
