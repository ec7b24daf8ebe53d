// The byte order helpers every block, record and value writer uses: fixed
// byte sequences, so that a swapped or shifted byte shows.
#include "common/byteorder.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

TEST(ByteOrder, AppendsInEitherOrder)
{
    QByteArray out;
    common::appendBigEndian(out, quint32(0x01020304u));
    common::appendLittleEndian(out, quint32(0x01020304u));
    common::appendLittleEndian(out, quint16(0xA1B2));
    common::appendBigEndian(out, quint16(0xA1B2));
    EXPECT_EQ(out, bytes({1, 2, 3, 4, 4, 3, 2, 1, 0xB2, 0xA1, 0xA1, 0xB2}));
}

TEST(ByteOrder, PutsAndGetsTheWidthOfATag)
{
    const struct {
        quint64 value;
        int count;
        QByteArray expected;
    } cases[] = {
        {0xFF, 1, bytes({0xFF})},
        {0x1FF, 1, bytes({0xFF})}, // only the low bytes
        {0xBEEF, 2, bytes({0xBE, 0xEF})},
        {0xDEADBEEF, 4, bytes({0xDE, 0xAD, 0xBE, 0xEF})},
        {quint64(-2), 4, bytes({0xFF, 0xFF, 0xFF, 0xFE})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        unsigned char out[4] = {};
        common::putBigEndian(c.value, c.count, out);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(out), c.count), c.expected);
        EXPECT_EQ(common::getBigEndian(out, c.count),
                  quint32(c.value & (quint64(-1) >> (64 - 8 * c.count))));
    }
}

} // namespace
