// The block reader: what it reads from sound blocks, and the first fault
// with its offset for damaged ones.
#include "block/blockreader.h"

#include "blockbuilder.h"
#include "testproject.h"

#include <gtest/gtest.h>

#include <ostream>

using testblock::bytes;
using testblock::desc;
using testblock::gap;
using testblock::Page;

// Lets gtest print QString values, in quotes, in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

TEST(ReadBlock, SoundBlockFields)
{
    // The second page carries a password flag of 2 and four password bytes; the fields are checked
    // at the end of the test.
    const QVector<Page> pages = {{"DATA1", 0}, {"DATA2", 1, 2, bytes({1, 2, 3, 4})}};
    // The stream skips V byte 0 with one gap byte, then describes V bytes 1 and 2 with one
    // descriptor each (tag, continuation, page index), so the value count is 2.
    const QByteArray raw = testblock::section(pages, 2, gap(1) + desc(2, 0, 1) + desc(3, 1, 1));
    const QByteArray block = testblock::block(bytes({0, 5, 6}), raw);
    blockreader::BlockContents c;
    ASSERT_TRUE(blockreader::readBlock(block, &c)) << c.fault.toStdString();
    EXPECT_TRUE(c.fault.isEmpty());
    EXPECT_FALSE(c.legacy);
    EXPECT_EQ(c.blockLength, quint32(block.size()));
    EXPECT_EQ(c.imageLength, 3u);
    EXPECT_EQ(c.image, bytes({0, 5, 6}));
    EXPECT_EQ(c.marker, 2);
    // The section is far below 64 KiB, so its full size fits in the 16-bit hint.
    EXPECT_EQ(c.sizeHint, raw.size());
    EXPECT_EQ(c.section, raw);
    ASSERT_EQ(c.pages.size(), 2);
    EXPECT_EQ(c.pages[1].name, QByteArray("DATA2"));
    EXPECT_EQ(c.pages[1].password, bytes({1, 2, 3, 4}));
    EXPECT_EQ(c.pages[1].passwordFlag, 2);
    EXPECT_EQ(c.pages[1].pageIndex, 1);
    EXPECT_EQ(c.valueCount, 2u);
    // descriptorOffset points just behind the page table and the value count.
    EXPECT_EQ(c.section.mid(c.descriptorOffset), gap(1) + desc(2, 0, 1) + desc(3, 1, 1));
    EXPECT_TRUE(blockreader::firstFault(block).isEmpty());
}

TEST(ReadBlock, LegacyBlockStandsForOnePageUser0)
{
    const QByteArray image = bytes({0x00, 0x7F});
    blockreader::BlockContents c;
    ASSERT_TRUE(blockreader::readBlock(testblock::legacyBlock(image), &c)) << c.fault.toStdString();
    EXPECT_TRUE(c.legacy);
    // A legacy block stands for one page, "USER0", with one descriptor of tag 2 on page 0 for each
    // image byte; two bytes give two descriptors.
    QByteArray expected = testblock::section({{"USER0", 0}}, 2, desc(2, 0, 0) + desc(2, 0, 0));
    EXPECT_EQ(c.section, expected);
    // The 18 bytes are the page count, the 13-byte entry for a five-letter name and the 4-byte
    // value count. Each byte then adds a 3-byte descriptor, so two image bytes give 24.
    EXPECT_EQ(c.section.size(), 18 + 3 * image.size());
    // (2 + 6) * 3 = 24, the same length as the section size, as long as it stays below 64 KiB.
    EXPECT_EQ(c.sizeHint, (image.size() + 6) * 3);
}

TEST(ReadBlock, SectionLargerThan64KiBIsRecoveredWhole)
{
    // The size hint keeps only the low 16 bits; the section must still come
    // back whole.
    QByteArray stream;
    QByteArray image;
    // 30000 descriptors of 3 bytes plus 18 header bytes make 90018 bytes. The 16-bit hint keeps
    // only 90018 - 65536 = 24482, so the section can come back whole only if the reader does not
    // take the hint as its length.
    for (int i = 0; i < 30000; ++i) {
        stream += desc(3, 0, 0);
        image += char(i);
    }
    const QByteArray raw = testblock::section({{"P", 0}}, 30000, stream);
    ASSERT_GT(raw.size(), 65535);
    const QByteArray block = testblock::block(image, raw);
    blockreader::BlockContents c;
    ASSERT_TRUE(blockreader::readBlock(block, &c)) << c.fault.toStdString();
    EXPECT_EQ(c.section, raw);
    EXPECT_TRUE(blockreader::firstFault(block).isEmpty());
}

TEST(FirstFault, NamesTheFaultAndItsOffset)
{
    const QVector<Page> onePage = {{"DATA1", 0}};
    // Section offsets: page count 0, entry 1..13, value count 14..17, stream from 18.
    QByteArray badLength =
        testblock::block(bytes({1}), testblock::section(onePage, 1, desc(3, 0, 0)));
    // The stored block length is one more than the real size, which gives the "64 ... 63" text
    // below.
    testblock::putBigEndian32(badLength, 8, quint32(badLength.size() + 1));
    QByteArray shortSection = testblock::block(bytes({1}), testblock::section(onePage, 0, {}));
    // A stored section length of 2 is less than the 3 bytes of the marker and size hint.
    testblock::putBigEndian32(shortSection, 28, 2);
    // The block is cut to the 36-byte header, the 1-byte image and the 2 section bytes, and its
    // stored length is set to match. The length check therefore passes and the section length
    // check is the one that fails.
    testblock::putBigEndian32(shortSection, 8, 36 + 1 + 2);
    shortSection.truncate(36 + 1 + 2);
    // The synthesised section would be 18 + 3 * 400000 bytes, beyond maxSectionSize, so this block
    // is refused.
    QByteArray hugeLegacy = testblock::legacyBlock(QByteArray(400000, '\1'));

    struct Case {
        const char *name;
        QByteArray block;
        const char *fault;
    };
    // Each expected text is compared as a prefix (startsWith below), so trailing detail can be
    // left out.
    const Case cases[] = {
        {"short header", bytes({0x70, 0x70}),
         "block offset 2: the block ends inside its 36-byte header"},
        {"block length", badLength,
         "block offset 8: block length 64 does not match the block size 63"},
        {"section too short", shortSection,
         "block offset 28: section length 2 is too short for the section marker and size hint"},
        {"legacy too large", hugeLegacy, "block offset 32: a block without page section"},
        {"not zlib", testblock::blockWithStream(bytes({1}), bytes({1, 2, 3}), 3),
         "block offset 40: the compressed page section is damaged"},
        {"zlib cut short",
         testblock::blockWithStream(
             bytes({1}), testblock::deflateStream(testblock::section(onePage, 0, {})).left(6), 18),
         "block offset 40: the compressed page section ends before its stream does"},
        {"page entry missing", testblock::block(bytes({1}), bytes({1})),
         "page section offset 1: the page name length needs 1 bytes, but only 0 remain"},
        {"name runs past the section", testblock::block(bytes({1}), bytes({1, 40, 'A', 'B'})),
         "page section offset 2: the page name needs 40 bytes, but only 2 remain"},
        {"page index cut", testblock::block(bytes({1}), testblock::pageTable(onePage).left(13)),
         "page section offset 12: the page index needs 2 bytes, but only 1 remain"},
        {"value count missing", testblock::block(bytes({1}), testblock::pageTable(onePage)),
         "page section offset 14: the value count needs 4 bytes, but only 0 remain"},
        {"value count too large",
         testblock::block(bytes({1}), testblock::section(onePage, 0x7FFFFFFF, desc(3, 0, 0))),
         "page section offset 14: value count 2147483647 needs more than the 3 bytes"},
        {"value count negative as int",
         testblock::block(bytes({1}), testblock::section(onePage, 0xFFFFFFFF, desc(3, 0, 0))),
         "page section offset 14: value count 4294967295"},
        {"unnamed page", testblock::block(bytes({1}), testblock::section({{"", 0}}, 0, {})),
         "page section offset 1: page without a name"},
        {"name twice",
         testblock::block(bytes({1}), testblock::section({{"A", 0}, {"A", 1}}, 0, {})),
         "page section offset 10: page name \"A\" appears twice"},
        {"invalid tag after a gap",
         testblock::block(bytes({1, 2}),
                          testblock::section(onePage, 2, desc(3, 0, 0) + gap(1) + desc(8, 0, 0))),
         "page section offset 22: invalid value type tag 8"},
        {"gap past the image",
         testblock::block(bytes({1}), testblock::section(onePage, 1, gap(2) + desc(3, 0, 0))),
         "page section offset 19: gap bytes run past the end of the 1-byte V image"},
        {"unknown page",
         testblock::block(bytes({1}), testblock::section(onePage, 1, desc(3, 0, 9))),
         "page section offset 18: value at V offset 0 names page index 9"},
        {"string length against length byte",
         testblock::block(bytes({2, 'A', 'B'}), testblock::section(onePage, 1, desc(28, 0, 0, 1))),
         "page section offset 18: string length 1 differs from the length byte 2 at V offset 0"},
        {"value past the image",
         testblock::block(bytes({1, 2}), testblock::section(onePage, 1, gap(1) + desc(10, 0, 0))),
         "page section offset 19: value of tag 10 at V offset 1 needs 2 bytes, but the V image "
         "ends at 2"},
    };
    // In the page table cases, an entry with a one-letter name takes 9 bytes, so the second entry
    // in "name twice" begins at offset 1 + 9 = 10. In the descriptor cases, the stream starts at
    // 18; for "invalid tag after a gap", 18 plus one 3-byte descriptor plus one gap byte gives
    // offset 22.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keepFuzzSeed("block", QStringLiteral("refused-%1").arg(QLatin1String(c.name)), c.block);
        const QString fault = blockreader::firstFault(c.block);
        EXPECT_TRUE(fault.startsWith(QString::fromUtf8(c.fault))) << fault.toStdString();
        // firstFault promises a single line, so no fault text may contain a line break.
        EXPECT_FALSE(fault.contains(QLatin1Char('\n')));
    }
}

TEST(FirstFault, EmptyBlockIsSound)
{
    // An empty block stands for no data pages, so it is not a fault.
    EXPECT_TRUE(blockreader::firstFault(QByteArray()).isEmpty());
}

TEST(ReadBlock, FailedReadKeepsWhatWasRead)
{
    // A listing shows a damaged block as far as it is sound.
    const QByteArray raw = testblock::pageTable({{"A", 0}, {"B", 1}}).left(16);
    blockreader::BlockContents c;
    ASSERT_FALSE(blockreader::readBlock(testblock::block(bytes({1}), raw), &c));
    EXPECT_TRUE(c.headerRead);
    EXPECT_TRUE(c.sectionRead);
    EXPECT_TRUE(c.pageCountRead);
    EXPECT_EQ(c.pageCount, 2);
    // Only the complete entry is kept; the partial "B" entry is not added.
    ASSERT_EQ(c.pages.size(), 1);
    EXPECT_EQ(c.pages[0].name, QByteArray("A"));
    EXPECT_FALSE(c.valueCountRead);
}

// After a fault the walk stays where it was: every later call fails with the
// same fault and reads nothing more.
TEST(DescriptorWalk, FaultIsFinal)
{
    const QByteArray image = bytes({7, 8});
    // A byte value at VB0, then a word that would end past the two-byte image.
    const QByteArray stream = desc(2, 0, 1) + desc(9, 0, 1);
    // No fault base is given here, so the positions are offsets within the stream itself.
    blockreader::DescriptorWalker walker(
        reinterpret_cast<const uchar *>(image.constData()), image.size(),
        reinterpret_cast<const uchar *>(stream.constData()), stream.size());
    blockreader::ValueDescriptor d;
    ASSERT_TRUE(walker.next(&d)) << walker.fault().toStdString();
    const int afterFirst = walker.streamPosition();
    // The second descriptor's word would run past the two-byte image, so the walk stops at that
    // descriptor.
    EXPECT_FALSE(walker.next(&d));
    const QString fault = walker.fault();
    EXPECT_FALSE(fault.isEmpty());
    // The failed call leaves the position just behind the first descriptor.
    EXPECT_EQ(walker.streamPosition(), afterFirst);
    EXPECT_FALSE(walker.next(&d));
    EXPECT_EQ(walker.fault(), fault);
    EXPECT_EQ(walker.streamPosition(), afterFirst);
}

TEST(ReadBlock, BombStopsAtTheBound)
{
    // Just over the bound is refused; a section right at the bound is read.
    const int bound = blockreader::maxSectionSize;
    // A one-page section with no values, padded with zero bytes to exactly the bound; with a value
    // count of 0, readBlock does not look at the padding.
    const QByteArray header = testblock::section({{"X", 0}}, 0, QByteArray());
    const QByteArray atBound = header + QByteArray(bound - header.size(), '\0');
    const QByteArray overBound = atBound + QByteArray(1, '\0');
    blockreader::BlockContents c;
    EXPECT_TRUE(blockreader::readBlock(testblock::block(QByteArray(), atBound), &c))
        << c.fault.toStdString();
    EXPECT_EQ(c.section.size(), bound);
    // One byte more than the bound is refused while inflating, before any part of the section
    // counts as read.
    EXPECT_FALSE(blockreader::readBlock(testblock::block(QByteArray(), overBound), &c));
    EXPECT_TRUE(c.fault.contains(QStringLiteral("inflates beyond")));
    EXPECT_FALSE(c.sectionRead);
}

} // namespace
