// The value text formatter: the piece of every tag, the real texts that must
// read back as the same bits, and the walk over descriptors with its checks.
#include "decompile/valueformatter.h"

#include "decompile_blockbuilder.h"
#include "testproject.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cstring>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using testblock::bytes;
using testblock::desc;
using testblock::gap;

namespace {

// Holds what reConverData gives back: the text of each page keyed by page number, the image
// offsets its values covered, and its return code.
struct Render {
    QMap<unsigned int, QString> texts;
    CoveredSet covered;
    int result = 0;
};

// `valueCount` is the number of descriptors to read from `stream`, and the image is read from
// offset 0.
Render render(const QByteArray &image, int valueCount, const QByteArray &stream)
{
    Render r;
    r.result = reConverData(reinterpret_cast<const uchar *>(image.constData()), image.size(),
                            valueCount, reinterpret_cast<const uchar *>(stream.constData()),
                            stream.size(), &r.texts, &r.covered);
    return r;
}

// One value that starts a line at V offset 0 of page 0.
struct PieceCase {
    const char *name;
    int tag;
    QByteArray image;
    // Holds the string length written into the descriptor, or -1 when none is written.
    int stringLength; // -1: not a string tag
    const char *newLine;
    // Text expected when the value continues an existing line rather than starting one.
    const char *continuation; // the same value behind a first value 00 of tag 3
};

class PieceTest : public testing::TestWithParam<PieceCase>
{
};

TEST_P(PieceTest, NewLineAndContinuation)
{
    const PieceCase &c = GetParam();
    // The second descriptor argument 0 starts a new line, and the page is 0.
    const Render first = render(c.image, 1, desc(c.tag, 0, 0, c.stringLength));
    ASSERT_EQ(first.result, 0);
    EXPECT_EQ(first.texts.value(0), QString::fromUtf8(c.newLine));
    // Every byte of the value, including a length byte, must be marked as covered.
    for (int i = 0; i < c.image.size(); ++i)
        EXPECT_TRUE(first.covered.testBit(i)) << "offset " << i;

    // Behind a byte 00 rendered as VB0 0, the value continues the line.
    const QByteArray stream = desc(3, 0, 0) + desc(c.tag, 1, 0, c.stringLength);
    const Render second = render(QByteArray(1, '\0') + c.image, 2, stream);
    ASSERT_EQ(second.result, 0);
    EXPECT_EQ(second.texts.value(0),
              QStringLiteral("\nVB0    0") + QString::fromUtf8(c.continuation));
}

// Tags group by width: 1 to 4 are bytes, 9 to 12 words, 19 to 23 double words, and 28 to 31
// strings. A hex byte keeps two digits (16#05), while wider hex drops leading zeros (16#A).
// Non-negative signed values carry +, a NaN real is shown as the hex of its bits, and inside
// double quotes $, " and ' become $$, $" and $'.
const PieceCase pieceCases[] = {
    {"ByteBinary", 1, bytes({0x05}), -1, "\nVB0    2#101", ", 2#101"},
    {"ByteBinaryZero", 1, bytes({0x00}), -1, "\nVB0    2#0", ", 2#0"},
    {"ByteBinaryMax", 1, bytes({0xFF}), -1, "\nVB0    2#11111111", ", 2#11111111"},
    {"ByteHex", 2, bytes({0x05}), -1, "\nVB0    16#05", ", 16#05"},
    {"ByteHexMax", 2, bytes({0xFF}), -1, "\nVB0    16#FF", ", 16#FF"},
    {"ByteUnsignedZero", 3, bytes({0x00}), -1, "\nVB0    0", ", 0"},
    {"ByteUnsignedMax", 3, bytes({0xFF}), -1, "\nVB0    255", ", 255"},
    {"ByteSignedZero", 4, bytes({0x00}), -1, "\nVB0    +0", ", +0"},
    {"ByteSignedMax", 4, bytes({0x7F}), -1, "\nVB0    +127", ", +127"},
    {"ByteSignedMin", 4, bytes({0x80}), -1, "\nVB0    -128", ", -128"},
    {"WordBinary", 9, bytes({0x80, 0x01}), -1, "\nVW0    2#1000000000000001",
     ", 2#1000000000000001"},
    {"WordBinaryZero", 9, bytes({0, 0}), -1, "\nVW0    2#0", ", 2#0"},
    {"WordHexNoLeadingZeros", 10, bytes({0x00, 0x0A}), -1, "\nVW0    16#A", ", 16#A"},
    {"WordHexMax", 10, bytes({0xFF, 0xFF}), -1, "\nVW0    16#FFFF", ", 16#FFFF"},
    {"WordUnsignedMax", 11, bytes({0xFF, 0xFF}), -1, "\nVW0    65535", ", 65535"},
    {"WordSignedMinusOne", 12, bytes({0xFF, 0xFF}), -1, "\nVW0    -1", ", -1"},
    {"WordSignedMin", 12, bytes({0x80, 0x00}), -1, "\nVW0    -32768", ", -32768"},
    {"WordSignedMax", 12, bytes({0x7F, 0xFF}), -1, "\nVW0    +32767", ", +32767"},
    {"DWordBinaryMax", 19, bytes({0xFF, 0xFF, 0xFF, 0xFF}), -1,
     "\nVD0    2#11111111111111111111111111111111", ", 2#11111111111111111111111111111111"},
    {"DWordHex", 20, bytes({0x00, 0x12, 0x34, 0x56}), -1, "\nVD0    16#123456", ", 16#123456"},
    {"DWordHexZero", 20, bytes({0, 0, 0, 0}), -1, "\nVD0    16#0", ", 16#0"},
    {"DWordUnsignedMax", 21, bytes({0xFF, 0xFF, 0xFF, 0xFF}), -1, "\nVD0    4294967295",
     ", 4294967295"},
    {"DWordUnsignedTopBit", 21, bytes({0x80, 0, 0, 0}), -1, "\nVD0    2147483648", ", 2147483648"},
    {"DWordSignedMin", 22, bytes({0x80, 0, 0, 0}), -1, "\nVD0    -2147483648", ", -2147483648"},
    {"DWordSignedMax", 22, bytes({0x7F, 0xFF, 0xFF, 0xFF}), -1, "\nVD0    +2147483647",
     ", +2147483647"},
    {"DWordSignedZero", 22, bytes({0, 0, 0, 0}), -1, "\nVD0    +0", ", +0"},
    {"Real", 23, bytes({0x3F, 0xC0, 0, 0}), -1, "\nVD0    1.500000", ", 1.500000"},
    {"RealPositiveInfinity", 23, bytes({0x7F, 0x80, 0, 0}), -1, "\nVD0    +INF", ", +INF"},
    {"RealNegativeInfinity", 23, bytes({0xFF, 0x80, 0, 0}), -1, "\nVD0    -INF", ", -INF"},
    {"RealNaN", 23, bytes({0x7F, 0xC0, 0, 0}), -1, "\nVD0    16#7FC00000", ", 16#7FC00000"},
    {"ByteString", 28, bytes({3, 'A', 'B', 'C'}), 3, "\nVB0    \"ABC\"", ", \"ABC\""},
    {"ByteStringEmpty", 28, bytes({0}), 0, "\nVB0    \"\"", ", \"\""},
    {"ByteStringEscapes", 28, bytes({3, '$', '"', '\''}), 3, "\nVB0    \"$$$\"$'\"",
     ", \"$$$\"$'\""},
    {"ByteChars", 29, bytes({'h', 'i'}), 2, "\nVB0    'hi'", ", 'hi'"},
    {"WordChars", 30, bytes({'A', 'B'}), 2, "\nVW0    'AB'", ", 'AB'"},
    {"DWordChars", 31, bytes({'A', 'B', 'C', 'D'}), 4, "\nVD0    'ABCD'", ", 'ABCD'"},
};

// Each case is named after its `name` field, so a failure names the tag case.
INSTANTIATE_TEST_SUITE_P(Tags, PieceTest, testing::ValuesIn(pieceCases),
                         [](const testing::TestParamInfo<PieceCase> &info) {
                             return std::string(info.param.name);
                         });

// Returns the float's bit pattern unchanged, so -0.0f gives 0x80000000.
quint32 bitsOf(float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(RealText, FewestDigitsThatReadBack)
{
    struct Case {
        quint32 bits;
        const char *text;
    };
    // Texts carry seven significant digits unless more are needed to read back. 1234567.0 needs
    // eight so that a digit stands behind the point, and very large or small values switch to the
    // E form.
    const Case cases[] = {
        {bitsOf(1.5f), "1.500000"},
        {bitsOf(100.0f), "100.0000"},
        {bitsOf(-2.25f), "-2.250000"},
        {bitsOf(1.0e7f), "1.000000E+07"},
        {bitsOf(1.0e-5f), "1.000000E-05"},
        {bitsOf(0.0f), "0.000000"},
        {0x80000000u, "-0.000000"},
        {0x3F800001u, "1.0000001"},          // 1.0000001: seven digits give 1.000000
        {bitsOf(1234567.0f), "1234567.0"},   // seven integer digits: no bare point
        {bitsOf(16777217.0f), "16777216.0"}, // eight digits, no exponent
        {0x7F7FFFFFu, "3.40282347E+38"},     // the largest real needs nine
        {0x00000001u, "1.401298E-45"},       // smallest subnormal
        {0x7FC00000u, "16#7FC00000"},        // quiet NaN
        {0xFFFFFFFFu, "16#FFFFFFFF"},        // NaN with the sign bit
        {0x7F800000u, "+INF"},
        {0xFF800000u, "-INF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(valueformatter::realText(c.bits), QString::fromLatin1(c.text));
    }
}

// Every text of a real, other than NaN and the infinities, must be a real
// literal of the page syntax and read back as the same four bytes: sample the
// whole bit space.
TEST(RealText, EveryFiniteRealReadsBack)
{
    const QRegularExpression realLiteral(QStringLiteral("\\A[+-]?\\d+\\.\\d+([eE][+-]?\\d+)?\\z"));
    // A step of 65521 visits 65552 patterns from 0 up to 4294967071, spread over signs, exponents
    // and mantissas.
    for (quint64 b = 0; b <= 0xFFFFFFFFull; b += 65521) {
        const quint32 bits = quint32(b);
        // An all-ones exponent means infinity or NaN, whose texts are not real literals.
        if ((bits & 0x7F800000u) == 0x7F800000u)
            continue;
        const QString text = valueformatter::realText(bits);
        bool ok = false;
        const float back = text.toFloat(&ok);
        ASSERT_TRUE(ok) << text.toStdString();
        // Comparing bits rather than floats also catches a lost sign on -0.0.
        ASSERT_EQ(bitsOf(back), bits) << text.toStdString();
        // The pattern needs digits on both sides of the point, so neither 1. nor .5 passes.
        ASSERT_TRUE(realLiteral.match(text).hasMatch()) << text.toStdString();
    }
}

TEST(ReConverData, LinesGapsAndPages)
{
    // VB0..VB2 on one line; five gap bytes put the next value at VB8; page 1
    // gets a word at VW9 between two values of page 0.
    const QByteArray image = bytes({1, 2, 3, 0, 0, 0, 0, 0, 0x05, 0x12, 0x34, 0xFF});
    // Trace: three tag 3 bytes fill 0 to 2, and gap(5) skips 3 to 7. A tag 2 byte then starts a
    // new line at 8, and a tag 10 word for page 1 takes 9 and 10. A tag 4 byte at 11 reads 0xFF as
    // -1 on a new page 0 line.
    const QByteArray stream = desc(3, 0, 0) + desc(3, 1, 0) + desc(3, 1, 0) + gap(5) +
                              desc(2, 0, 0) + desc(10, 0, 1) + desc(4, 0, 0);
    const Render r = render(image, 6, stream);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.texts.value(0), QStringLiteral("\nVB0    1, 2, 3\nVB8    16#05\nVB11    -1"));
    EXPECT_EQ(r.texts.value(1), QStringLiteral("\nVW9    16#1234"));
    EXPECT_EQ(r.texts.size(), 2);
    ASSERT_EQ(r.covered.size(), image.size());
    for (int i = 0; i < image.size(); ++i)
        EXPECT_EQ(r.covered.testBit(i), i < 3 || i >= 8) << "offset " << i;
}

TEST(ReConverData, ContinuationOnlyWhenFlagIsExactlyOne)
{
    // A flag of 2 is treated like 0: the second byte starts its own line at VB1.
    const Render r = render(bytes({1, 2}), 2, desc(3, 0, 0) + desc(3, 2, 0));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.texts.value(0), QStringLiteral("\nVB0    1\nVB1    2"));
}

TEST(ReConverData, NoValuesForZeroOrNegativeCount)
{
    // Neither count reads the stream; both return 0 with no texts.
    for (int count : {0, -1}) {
        const Render r = render(bytes({1}), count, desc(3, 0, 0));
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.texts.isEmpty());
    }
}

TEST(ReConverData, InvalidDescriptorsGiveMinusOne)
{
    struct Case {
        const char *name;
        QByteArray image;
        int count;
        QByteArray stream;
    };
    // The cases cover tags outside the known set, string lengths that do not suit a word or double
    // word, and a length byte that disagrees with the descriptor. They also cover values or gaps
    // that reach past the image, and a stream that ends before `count` descriptors are read.
    const Case cases[] = {
        {"tag 5", bytes({1}), 1, desc(5, 0, 0)},
        {"tag 24", bytes({1, 2, 3, 4}), 1, desc(24, 0, 0)},
        {"tag 32", bytes({1, 2, 3, 4}), 1, desc(32, 0, 0)},
        {"tag 30 with string length 4", bytes({'A', 'B', 'C', 'D'}), 1, desc(30, 0, 0, 4)},
        {"tag 31 with string length 2", bytes({'A', 'B', 'C', 'D'}), 1, desc(31, 0, 0, 2)},
        {"tag 28 length byte differs", bytes({2, 'A', 'B', 'C'}), 1, desc(28, 0, 0, 3)},
        {"word past the image", bytes({1}), 1, desc(10, 0, 0)},
        {"double word past the image", bytes({1, 2, 3}), 1, desc(20, 0, 0)},
        {"tag 29 string past the image", bytes({'a'}), 1, desc(29, 0, 0, 2)},
        {"tag 28 string past the image", bytes({5, 'a'}), 1, desc(28, 0, 0, 5)},
        {"gap run past the image", bytes({1, 2}), 1, gap(3) + desc(2, 0, 0)},
        {"byte just behind the image", bytes({1, 2}), 1, gap(2) + desc(2, 0, 0)},
        {"empty image", QByteArray(), 1, desc(2, 0, 0)},
        {"stream ends inside a descriptor", bytes({1}), 1, bytes({2, 0})},
        {"string length byte missing", bytes({'a'}), 1, bytes({29, 0, 0})},
        {"stream ends before the count", bytes({1, 2}), 2, desc(2, 0, 0)},
        {"stream of gap bytes only", bytes({1, 2}), 1, gap(2)},
        {"second descriptor invalid", bytes({1, 2}), 2, desc(2, 0, 0) + desc(7, 1, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case fails on its own, with the name shown by the trace.
        EXPECT_EQ(render(c.image, c.count, c.stream).result, -1);
    }
}

TEST(ReConverData, EmptyCharsAtEndOfImageAreValid)
{
    // An empty single-quoted string occupies no byte, so it may stand at the
    // offset right behind the image.
    const Render r = render(bytes({7}), 2, desc(3, 0, 0) + desc(29, 0, 0, 0));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.texts.value(0), QStringLiteral("\nVB0    7\nVB1    ''"));
}

} // namespace
