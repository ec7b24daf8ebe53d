// The value text formatter: the piece of every tag, the real texts that must
// read back as the same bits, and the walk over descriptors with its checks.
#include "decompile/valueformatter.h"

#include "codegen/pagecompiler.h"

#include "blockbuilder.h"
#include "testproject.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using testblock::bytes;
using testblock::desc;
using testblock::gap;

namespace {

struct Render {
    QMap<unsigned int, QString> texts;
    CoveredSet covered;
    int result = 0;
};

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
    int stringLength; // -1: not a string tag
    const char *newLine;
    const char *continuation; // the same value behind a first value 00 of tag 3
};

class PieceTest : public testing::TestWithParam<PieceCase>
{
};

TEST_P(PieceTest, NewLineAndContinuation)
{
    const PieceCase &c = GetParam();
    const Render first = render(c.image, 1, desc(c.tag, 0, 0, c.stringLength));
    ASSERT_EQ(first.result, 0);
    EXPECT_EQ(first.texts.value(0), QString::fromUtf8(c.newLine));
    for (int i = 0; i < c.image.size(); ++i)
        EXPECT_TRUE(first.covered.testBit(i)) << "offset " << i;

    // Behind a byte 00 rendered as VB0 0, the value continues the line.
    const QByteArray stream = desc(3, 0, 0) + desc(c.tag, 1, 0, c.stringLength);
    const Render second = render(QByteArray(1, '\0') + c.image, 2, stream);
    ASSERT_EQ(second.result, 0);
    EXPECT_EQ(second.texts.value(0),
              QStringLiteral("\nVB0    0") + QString::fromUtf8(c.continuation));
}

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

INSTANTIATE_TEST_SUITE_P(Tags, PieceTest, testing::ValuesIn(pieceCases),
                         [](const testing::TestParamInfo<PieceCase> &caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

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
        {0x7F7FFFFFu, "3.4028235E+38"},      // the largest real: eight, rounding down to it
        {0xFF7FFFFFu, "-3.4028235E+38"},
        {0x00000001u, "1.401298E-45"}, // smallest subnormal
        {0x7FC00000u, "16#7FC00000"},  // quiet NaN
        {0xFFFFFFFFu, "16#FFFFFFFF"},  // NaN with the sign bit
        {0x7F800000u, "+INF"},
        {0xFF800000u, "-INF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(valueformatter::realText(c.bits), QString::fromLatin1(c.text));
    }
}

// How the page compiler reads a real: the text as a double, rounded to the
// nearest single-precision number; what rounds to an infinity, or from a
// non-zero value to zero, does not fit.
bool readsAsReal(const QString &text, float *value)
{
    bool ok = false;
    const double wide = text.toDouble(&ok);
    const float single = float(wide);
    if (!ok || std::isinf(single) || (wide != 0 && single == 0))
        return false;
    *value = single;
    return true;
}

// Every text of a real, other than NaN and the infinities, must be a real
// literal of the page syntax and read back as the same four bytes: sample the
// whole bit space.
TEST(RealText, EveryFiniteRealReadsBack)
{
    const QRegularExpression realLiteral(QStringLiteral("\\A[+-]?\\d+\\.\\d+([eE][+-]?\\d+)?\\z"));
    for (quint64 b = 0; b <= 0xFFFFFFFFull; b += 65521) {
        const quint32 bits = quint32(b);
        if ((bits & 0x7F800000u) == 0x7F800000u)
            continue;
        const QString text = valueformatter::realText(bits);
        float back = 0;
        ASSERT_TRUE(readsAsReal(text, &back)) << text.toStdString();
        ASSERT_EQ(bitsOf(back), bits) << text.toStdString();
        ASSERT_TRUE(realLiteral.match(text).hasMatch()) << text.toStdString();
    }
}

// The formatter writes its texts without printf. What printf gives is the
// reference: the texts below are made with snprintf, the fewest digits (seven
// to nine) that the page compiler reads back as the same bits.
namespace reference {

template <typename T> QString printed(const char *format, T value)
{
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text, n);
}

QString realText(quint32 bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isnan(value))
        return QStringLiteral("16#%1").arg(bits, 8, 16, QLatin1Char('0')).toUpper();
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+INF") : QStringLiteral("-INF");
    QString text;
    for (const char *format : {"%#.7G", "%#.8G", "%#.9G"}) {
        text = printed(format, double(value));
        if (text.endsWith(QLatin1Char('.')))
            text += QLatin1Char('0');
        float back = 0;
        if (readsAsReal(text, &back) && bitsOf(back) == bits)
            break;
    }
    return text;
}

QString binaryText(quint32 value)
{
    return QStringLiteral("2#") + QString::number(value, 2);
}

// The text of a number tag over the value's big-endian bytes.
QString numberText(int tag, quint32 v)
{
    switch (tag) {
    case 1:
    case 9:
    case 19:
        return binaryText(v);
    case 2:
        return printed("16#%02X", unsigned(v));
    case 10:
    case 20:
        return printed("16#%X", unsigned(v));
    case 3:
    case 11:
    case 21:
        return printed("%llu", static_cast<unsigned long long>(v));
    case 4:
        return printed("%+d", int(qint8(v)));
    case 12:
        return printed("%+d", int(qint16(v)));
    case 22:
        return printed("%+d", qint32(v));
    default:
        return realText(v);
    }
}

} // namespace reference

QByteArray bigEndianBytes(quint32 v, int width)
{
    QByteArray out;
    for (int i = width - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// Bit patterns where texts change form: zeros, the subnormal range and its
// edge, powers of ten around the switch to the exponent form, the largest
// reals, the infinities and NaNs, and the neighbours of each.
std::vector<quint32> realEdgeBits()
{
    std::vector<quint32> seeds = {0x00000000u, 0x00000001u, 0x007FFFFFu, 0x00800000u,
                                  0x7F7FFFFFu, 0x7F800000u, 0x7FC00000u, 0x3F800000u};
    for (int exponent = -45; exponent <= 38; ++exponent) {
        const float power = std::pow(10.0f, float(exponent));
        seeds.push_back(bitsOf(power));
        seeds.push_back(bitsOf(power * 9.9999995f));
        seeds.push_back(bitsOf(power * 9.999999f));
    }
    std::vector<quint32> bits;
    for (quint32 seed : seeds) {
        for (quint32 sign : {0u, 0x80000000u}) {
            for (int delta = -3; delta <= 3; ++delta)
                bits.push_back((seed + quint32(delta)) ^ sign);
        }
    }
    return bits;
}

TEST(RealText, SameTextAsPrintfForEdgesAndARandomSweep)
{
    std::vector<quint32> bits = realEdgeBits();
    // Every exponent with a spread of mantissas, then random patterns.
    for (quint32 exponent = 0; exponent < 256; ++exponent) {
        for (quint32 m = 0; m < 0x800000u; m += 0x1FFFFu)
            bits.push_back((exponent << 23) | m);
    }
    std::mt19937 random(20261212);
    for (int i = 0; i < 300000; ++i)
        bits.push_back(quint32(random()));
    int differences = 0;
    for (quint32 b : bits) {
        const QString expected = reference::realText(b);
        const QString text = valueformatter::realText(b);
        if (text != expected && ++differences <= 10) {
            ADD_FAILURE() << std::hex << b << ": " << text.toStdString() << " instead of "
                          << expected.toStdString();
        }
    }
    EXPECT_EQ(differences, 0) << "of " << bits.size() << " bit patterns";
}

TEST(ValueText, SameTextAsPrintfForEveryNumberTag)
{
    struct Tag {
        int tag;
        int width;
    };
    const Tag tags[] = {{1, 1},  {2, 1},  {3, 1},  {4, 1},  {9, 2},  {10, 2}, {11, 2},
                        {12, 2}, {19, 4}, {20, 4}, {21, 4}, {22, 4}, {23, 4}};
    std::mt19937 random(7);
    std::vector<quint32> values = {0u,          1u,          0x7Fu,      0x80u,   0xFFu,
                                   0x100u,      0x7FFFu,     0x8000u,    0xFFFFu, 0x10000u,
                                   0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (int i = 0; i < 20000; ++i)
        values.push_back(quint32(random()) >> (random() % 32));
    for (const Tag &t : tags) {
        SCOPED_TRACE(t.tag);
        const quint32 mask = t.width == 4 ? 0xFFFFFFFFu : (1u << (8 * t.width)) - 1;
        for (quint32 v : values) {
            const QByteArray raw = bigEndianBytes(v & mask, t.width);
            const QString text = valueformatter::valueText(
                uchar(t.tag), reinterpret_cast<const uchar *>(raw.constData()), t.width);
            ASSERT_EQ(text, reference::numberText(t.tag, v & mask)) << std::hex << v;
        }
    }
}

TEST(ReConverData, LinesGapsAndPages)
{
    // VB0..VB2 on one line; five gap bytes put the next value at VB8; page 1
    // gets a word at VW9 between two values of page 0.
    const QByteArray image = bytes({1, 2, 3, 0, 0, 0, 0, 0, 0x05, 0x12, 0x34, 0xFF});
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
    const Render r = render(bytes({1, 2}), 2, desc(3, 0, 0) + desc(3, 2, 0));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.texts.value(0), QStringLiteral("\nVB0    1\nVB1    2"));
}

TEST(ReConverData, NoValuesForZeroOrNegativeCount)
{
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

// Every real text a decompile writes must compile back to the same four
// bytes: the largest reals' nine-digit texts (3.40282347E+38) lie just above
// the largest real, yet round to it.
TEST(RealText, CompilesBackToTheSameBits)
{
    int failures = 0;
    for (quint32 b : realEdgeBits()) {
        float value = 0;
        std::memcpy(&value, &b, sizeof value);
        if (std::isnan(value))
            continue;
        const QString text = valueformatter::realText(b);
        codegen::CompileInput input;
        input.vAreaSize = 4;
        codegen::SourcePage page;
        page.name = QStringLiteral("P");
        page.text = QStringLiteral("VD0 ") + text;
        input.pages.append(page);
        const codegen::CompileOutput output = codegen::compilePages(input);
        const QByteArray expected =
            QByteArray::fromHex(QByteArray::number(b, 16).rightJustified(8, '0'));
        if ((!output.success() || output.image != expected) && ++failures <= 10)
            ADD_FAILURE() << std::hex << b << ": " << text.toStdString()
                          << " does not compile back";
    }
    EXPECT_EQ(failures, 0);
}
