// Integer literals checked and encoded in one pass must agree exactly with
// the value check and the value encoding they stand in for.
#include "syntax/numberliteral.h"
#include "syntax/valueencoding.h"
#include "syntax/valuesyntax.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <random>

namespace {

// The reading by Qt's conversions that the value check made on its own before
// it asked the one-pass reader: kept here as the independent account that
// both must match, since the value check now answers with the reader.
bool qtReadingFits(const QString &text, int width)
{
    // Indexed by the width code, so `width` must be 0, 1 or 2; each entry is the largest unsigned
    // value of a byte, word and double word.
    static const qulonglong unsignedMax[] = {0xFF, 0xFFFF, 0xFFFFFFFFu};
    // A signed literal fits when it lies from this minimum up to half the unsigned maximum; for a
    // word that is -32768 to 65535 / 2 = 32767, so "+32767" fits and "+32768" does not.
    static const qlonglong signedMin[] = {-128, -32768, -2147483648LL};
    const qulonglong max = unsignedMax[width];
    // Upper case lets "16#ff", "inf" and an exponent written with `e` read like their upper case
    // forms in the tests below.
    const QString t = text.toUpper();
    bool ok = false;
    // An infinity fits only a double word (width 2).
    if (t == QLatin1String("INF") || t == QLatin1String("+INF") || t == QLatin1String("-INF"))
        return width == 2;
    // The prefix tests come before the real test at 401 because hexadecimal digits may hold an E.
    // When a conversion fails it gives 0, which passes the bound, so `ok` is what refuses the
    // token; "2#100000000" is 256, over 0xFF at width 0.
    if (t.startsWith(QLatin1String("2#")))
        return t.mid(2).toULongLong(&ok, 2) <= max && ok;
    if (t.startsWith(QLatin1String("16#")))
        return t.mid(3).toULongLong(&ok, 16) <= max && ok;
    // Reals are read only for a double word. At smaller widths "1.5" falls through to the integer
    // conversions, which refuse it.
    if (width == 2 && (t.contains(QLatin1Char('.')) || t.contains(QLatin1Char('E')))) {
        const double wide = t.toDouble(&ok);
        const float value = float(wide);
        // The double is rounded to single precision; "3.5e38" becomes an infinity and "1e-46"
        // becomes zero from a non-zero value, and both are refused.
        return ok && !std::isinf(value) && !(wide != 0 && value == 0);
    }
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        // "-99999999999999999999" overflows a qlonglong and fails through `ok`, not through the
        // bounds.
        const qlonglong value = t.toLongLong(&ok, 10);
        return ok && value >= signedMin[width] && value <= qlonglong(max / 2);
    }
    // An unsigned decimal. "00000000000000000000000000042" still reads as 42, so leading zeros
    // never make a token too long.
    return t.toULongLong(&ok, 10) <= max && ok;
}

// For each token and width three answers must match: the one-pass result, the Qt reading above and
// isValidDigital. Where they say it fits, the bytes and tag must equal valueencoding::encode.
TEST(NumberLiteral, AgreesWithTheCheckAndTheEncoding)
{
    const char *const tokens[] = {
        "0",
        "1",
        "255",
        "256",
        "65535",
        "65536",
        "4294967295",
        "4294967296",
        "00000000000000000000000000042",
        "18446744073709551616",
        "+0",
        "-0",
        "+127",
        "-128",
        "+128",
        "-129",
        "+32767",
        "-32768",
        "+32768",
        "-32769",
        "+2147483647",
        "-2147483648",
        "+2147483648",
        "-2147483649",
        "-99999999999999999999",
        "16#0",
        "16#ff",
        "16#FF",
        "16#100",
        "16#FFFF",
        "16#10000",
        "16#DEADBEEF",
        "16#100000000",
        "16#0000000000000001",
        "2#0",
        "2#11111111",
        "2#100000000",
        "2#1111111111111111",
        "2#10000000000000000",
        "2#11111111111111111111111111111111",
        "2#111111111111111111111111111111111",
    };
    for (const char *token : tokens) {
        for (int width = 0; width <= 2; ++width) {
            SCOPED_TRACE(std::string(token) + " width " + std::to_string(width));
            const QString text = QString::fromLatin1(token);
            // Four bytes, the most a double word takes; only the first `count` are compared.
            unsigned char bytes[4] = {};
            int count = 0;
            unsigned char tag = 0;
            const numberliteral::Result result = numberliteral::checkAndEncode(
                text.constData(), text.size(), width, bytes, &count, &tag);
            // Every token here is an ASCII integer, 16#, or 2# form, so the one-pass reader must
            // answer for it itself and not pass it on.
            ASSERT_NE(result, numberliteral::General);
            const bool fits = qtReadingFits(text, width);
            EXPECT_EQ(result == numberliteral::Fits, fits);
            EXPECT_EQ(isValidDigital(text, width), fits);
            if (!fits)
                continue;
            char expectedTag = 0;
            unsigned char stringLength = 0;
            const QByteArray expected =
                valueencoding::encode(text, width, expectedTag, stringLength);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bytes), count), expected);
            EXPECT_EQ(tag, uchar(expectedTag));
        }
    }
}

// What the line checker does with a literal the quick reading passes on: a
// real at a double-word address is read by QString::toFloat, anything else
// by the value check and the value encoding.
struct GeneralAnswer {
    bool fits = false;
    QByteArray bytes;
    unsigned char tag = 0;
};

GeneralAnswer generalAnswer(const QString &text, int width)
{
    GeneralAnswer answer;
    const bool real = text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) ||
                      text.contains(QLatin1Char('E'));
    // This looks at the text as given, so a lower case `e` counts as an exponent here too.
    if (width == 2 && real) {
        // The nearest single-precision number; one that is an infinity, or
        // zero from a non-zero value, does not fit.
        bool ok = false;
        const double wide = text.toDouble(&ok);
        const float value = float(wide);
        answer.fits = ok && !std::isinf(value) && !(wide != 0 && value == 0);
        // memcpy reads the float's bit pattern without breaking aliasing rules; the loop writes it
        // most significant byte first, so 1.5 (0x3FC00000) gives 3F C0 00 00.
        quint32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 3; i >= 0; --i)
            answer.bytes.append(char(bits >> (8 * i)));
        answer.tag = 23;
        return answer;
    }
    // Other tokens must fit by the Qt reading and by isValidDigital alike. The bytes are encoded
    // even when the token does not fit, but callers compare them only on a fit.
    answer.fits = qtReadingFits(text, width);
    EXPECT_EQ(isValidDigital(text, width), answer.fits);
    char tag = 0;
    unsigned char stringLength = 0;
    answer.bytes = valueencoding::encode(text, width, tag, stringLength);
    answer.tag = uchar(tag);
    return answer;
}

void expectAgreement(const QString &text, int width)
{
    SCOPED_TRACE(text.toStdString() + " width " + std::to_string(width));
    unsigned char bytes[4] = {};
    int count = 0;
    unsigned char tag = 0;
    const numberliteral::Result result =
        numberliteral::checkAndEncode(text.constData(), text.size(), width, bytes, &count, &tag);
    // A token the one-pass reader passes on is not compared here. The loop after the fixed list
    // checks that the common forms are never passed on.
    if (result == numberliteral::General)
        return;
    const GeneralAnswer expected = generalAnswer(text, width);
    // This stops the check for the token on a mismatch, so bytes are not compared for an answer
    // that is already wrong.
    ASSERT_EQ(result == numberliteral::Fits, expected.fits);
    if (!expected.fits)
        return;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bytes), count), expected.bytes);
    EXPECT_EQ(tag, expected.tag);
}

TEST(NumberLiteral, RealsAndInfinityAgreeWithTheGeneralReading)
{
    const char *const tokens[] = {
        "1.5",
        "1e5",
        "-2.0E-4",
        "+0.5",
        "0.0",
        "-0.0",
        "1.0",
        "-2.5",
        "761.25",
        "-1.5e7",
        "3.4028234e38",
        "3.4028235e38",
        "3.40282357e38",
        "3.5e38",
        "-1e39",
        "1e38",
        "1.17549435e-38",
        "1e-40",
        "1.4e-45",
        "7.1e-46",
        "7e-46",
        "1e-46",
        "0e-999",
        "0.1",
        "16777217.0",
        "0.3333333333333333333333333333",
        "1.00000005960464477539062500001",
        "2e0",
        "9E+3",
        "INF",
        "+INF",
        "-INF",
    };
    for (const char *token : tokens) {
        for (int width = 0; width <= 2; ++width)
            expectAgreement(QString::fromLatin1(token), width);
    }
    // The common forms never take the general way.
    for (const char *token : {"1.5", "-1.5e7", "INF", "-INF", "3.5e38"}) {
        unsigned char bytes[4] = {};
        int count = 0;
        unsigned char tag = 0;
        const QString text = QString::fromLatin1(token);
        EXPECT_NE(
            numberliteral::checkAndEncode(text.constData(), text.size(), 2, bytes, &count, &tag),
            numberliteral::General)
            << token;
    }
}

TEST(NumberLiteral, RandomRealsAgreeWithTheGeneralReading)
{
    // A fixed seed gives the same 20000 texts on every run.
    std::mt19937 random(1212);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        if (random() % 4 == 0)
            text += random() % 2 ? QLatin1Char('-') : QLatin1Char('+');
        // There are up to 12 mantissa digits and 12 fraction digits, with an exponent from -60 to
        // 39, so the values reach past single precision in both directions and exercise overflow
        // and underflow to zero.
        const int digits = 1 + int(random() % 12);
        for (int i = 0; i < digits; ++i)
            text += QLatin1Char(char('0' + random() % 10));
        if (random() % 2) {
            text += QLatin1Char('.');
            const int fraction = 1 + int(random() % 12);
            for (int i = 0; i < fraction; ++i)
                text += QLatin1Char(char('0' + random() % 10));
        }
        text += random() % 2 ? QLatin1Char('e') : QLatin1Char('E');
        text += QString::number(int(random() % 100) - 60);
        expectAgreement(text, 2);
        // The test stops at the first failing text, so one fault does not flood the output.
        if (HasFailure())
            return;
    }
}

TEST(NumberLiteral, DigitsOutsideAsciiTakeTheGeneralPath)
{
    // Each token holds a digit outside ASCII, in plain, hexadecimal and fraction position.
    for (const char *token : {"\xd9\xa3", "16#\xd9\xa3", "1.\xd9\xa3"}) {
        SCOPED_TRACE(token);
        const QString text = QString::fromUtf8(token);
        unsigned char bytes[4] = {};
        int count = 0;
        unsigned char tag = 0;
        EXPECT_EQ(
            numberliteral::checkAndEncode(text.constData(), text.size(), 2, bytes, &count, &tag),
            numberliteral::General);
        // The value check reads them with Qt's conversions, as it always has.
        for (int width = 0; width <= 2; ++width)
            EXPECT_EQ(isValidDigital(text, width), qtReadingFits(text, width)) << width;
    }
}

} // namespace
