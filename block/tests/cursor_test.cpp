// The bounds-checked cursor: what each read yields, and the one fault a read
// that does not fit records (offset, area, text) while the cursor stays put.
#include "block/bytecursor.h"
#include "block/datapagerecord.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each int is cut to one char, so 0xFF becomes the byte 0xFF and fixtures can be written as plain
// numbers.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

TEST(ByteCursor, ReadsFieldsInTheirByteOrders)
{
    // The bytes 12 34 read as big-endian give 0x1234 and, read again little-endian, 0x3412; 01 02
    // 03 04 gives 0x01020304 big-endian and 0x04030201 little-endian; then one byte 7 and the two
    // text bytes, fifteen in all, so the cursor ends exactly at the end.
    const QByteArray data = bytes({0x12, 0x34, 0x12, 0x34, 1, 2, 3, 4, 1, 2, 3, 4, 7, 'a', 'b'});
    block::ByteCursor cursor(data, "page section");
    quint16 be16 = 0;
    quint16 le16 = 0;
    quint32 be32 = 0;
    quint32 le32 = 0;
    quint8 byte = 0;
    QByteArray text;
    ASSERT_TRUE(cursor.readBigEndian16("a", &be16));
    ASSERT_TRUE(cursor.readLittleEndian16("b", &le16));
    ASSERT_TRUE(cursor.readBigEndian32("c", &be32));
    ASSERT_TRUE(cursor.readLittleEndian32("d", &le32));
    ASSERT_TRUE(cursor.readByte("e", &byte));
    ASSERT_TRUE(cursor.readBytes("f", 2, &text));
    EXPECT_EQ(be16, 0x1234);
    EXPECT_EQ(le16, 0x3412);
    EXPECT_EQ(be32, 0x01020304u);
    EXPECT_EQ(le32, 0x04030201u);
    EXPECT_EQ(byte, 7);
    EXPECT_EQ(text, QByteArray("ab"));
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_FALSE(cursor.failed());
}

// One read that must fail: `before` bytes are skipped first, then `read` runs against a cursor
// that sees only `size` bytes, and `text` is the whole expected fault line.
struct FaultCase {
    const char *name;
    int size;   // bytes under the cursor
    int before; // bytes read soundly first
    std::function<bool(block::ByteCursor &)> read;
    const char *text; // the fault's one text form
};

TEST(ByteCursor, ReadThatDoesNotFitRecordsOneFaultAndStaysPut)
{
    // Sixteen bytes back every case, but each cursor is given only `c.size` of them, so the end a
    // read hits is the one the case sets.
    const QByteArray data(16, '\x01');
    quint8 b = 0;
    quint16 w = 0;
    quint32 d = 0;
    QByteArray out;
    // The reported offset is the base 100 plus the bytes already read: "bytes past the end" skips
    // 1 of 4, so the fault is at 101 with 3 remaining. A length of -1 is refused as well, and
    // 0x7FFFFFFF with 1 byte left is reported in full rather than wrapping into a read that seems
    // to fit.
    const FaultCase cases[] = {
        {"byte at the end", 2, 2,
         [&](block::ByteCursor &c) { return c.readByte("the page count", &b); },
         "page section offset 102: the page count needs 1 bytes, but only 0 remain"},
        {"16-bit with one byte left", 3, 2,
         [&](block::ByteCursor &c) { return c.readBigEndian16("the page index", &w); },
         "page section offset 102: the page index needs 2 bytes, but only 1 remain"},
        {"32-bit with three left", 5, 2,
         [&](block::ByteCursor &c) { return c.readLittleEndian32("the value count", &d); },
         "page section offset 102: the value count needs 4 bytes, but only 3 remain"},
        {"bytes past the end", 4, 1,
         [&](block::ByteCursor &c) { return c.readBytes("the page name", 40, &out); },
         "page section offset 101: the page name needs 40 bytes, but only 3 remain"},
        {"negative length", 4, 0,
         [&](block::ByteCursor &c) { return c.readBytes("the page name", -1, &out); },
         "page section offset 100: the page name needs -1 bytes, but only 4 remain"},
        {"huge length cannot overflow", 4, 3,
         [&](block::ByteCursor &c) { return c.skip("gap bytes", 0x7FFFFFFF); },
         "page section offset 103: gap bytes needs 2147483647 bytes, but only 1 remain"},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The last two arguments name the area and the offset of the first byte, which the fault
        // adds to the position.
        block::ByteCursor cursor(reinterpret_cast<const uchar *>(data.constData()), c.size,
                                 "page section", 100);
        // The lead skip must succeed, so that the fault checked below comes from `c.read` and not
        // from the skip.
        ASSERT_TRUE(cursor.skip("lead", c.before));
        EXPECT_FALSE(c.read(cursor));
        EXPECT_TRUE(cursor.failed());
        EXPECT_EQ(cursor.position(), c.before) << "a failed read leaves the cursor in place";
        EXPECT_EQ(cursor.fault().text(), QString::fromUtf8(c.text));
        EXPECT_EQ(cursor.fault().offset, 100 + c.before);
        EXPECT_EQ(cursor.fault().area, QStringLiteral("page section"));
    }
}

TEST(ByteCursor, FirstFaultSticks)
{
    const QByteArray data = bytes({1, 2});
    block::ByteCursor cursor(data, "block");
    quint32 d = 0;
    quint8 b = 0;
    // Two bytes cannot hold a 32-bit value; a cursor made from a QByteArray starts at offset 0, as
    // the fault text shows.
    EXPECT_FALSE(cursor.readBigEndian32("the image length", &d));
    // Later reads are refused even where they would fit, and keep the first fault.
    EXPECT_FALSE(cursor.readByte("a byte", &b));
    EXPECT_EQ(cursor.fault().text(),
              QStringLiteral("block offset 0: the image length needs 4 bytes, but only 2 remain"));
    EXPECT_EQ(cursor.position(), 0);
}

TEST(ByteCursor, EmptyFaultHasNoText)
{
    // A default Fault is the no-fault state: empty, with an empty text line.
    EXPECT_TRUE(block::Fault().isEmpty());
    EXPECT_TRUE(block::Fault().text().isEmpty());
}

// The page record is read through the same cursor: a count that claims more
// than the record holds is a damaged record, never a read past its end.
TEST(DataPageRecordCursor, CountsAreCheckedAgainstWhatRemains)
{
    QByteArray header;
    QByteArray text;
    const struct {
        QByteArray record;
        datapagerecord::DecodeResult result;
    } cases[] = {
        {bytes({0, 0, 0, 1, 0, 0, 0, 0, 2, 'h', 'i'}), datapagerecord::DecodeResult::Ok},
        {bytes({0, 0, 0, 1, 0, 0, 0, 0, 3, 'h', 'i'}), datapagerecord::DecodeResult::Truncated},
        {bytes({0x7F, 0xFF, 0xFF, 0xFF, 0}), datapagerecord::DecodeResult::Truncated},
        {bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), datapagerecord::DecodeResult::Ok},
        {bytes({0, 0, 0}), datapagerecord::DecodeResult::Truncated},
    };
    for (const auto &c : cases) {
        // The record's hex goes into the failure message, so a failing case can be told apart from
        // the others.
        SCOPED_TRACE(c.record.toHex().toStdString());
        EXPECT_EQ(datapagerecord::decode(c.record, &header, &text), c.result);
    }
}

} // namespace
