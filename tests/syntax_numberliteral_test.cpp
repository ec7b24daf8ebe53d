// Integer literals checked and encoded in one pass must agree exactly with
// the value check and the value encoding they stand in for.
#include "syntax/numberliteral.h"
#include "syntax/valueencoding.h"
#include "syntax/valuesyntax.h"

#include <gtest/gtest.h>

namespace {

// Each token is tried at widths 0, 1 and 2. The one-pass routine must never fall back to General
// for these plain integers. Its Fits verdict must match isValidDigital, and when the token fits,
// its bytes and tag must equal those of valueencoding::encode.
TEST(NumberLiteral, AgreesWithTheCheckAndTheEncoding)
{
    // The tokens sit on and just past limits: unsigned 8, 16 and 32 bits, signed ranges with
    // explicit signs, hex and binary at each width and one digit longer. Long leading zeros and
    // values beyond 64 bits test overflow handling.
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
            // At most four bytes are written, and count reports how many.
            unsigned char bytes[4] = {};
            int count = 0;
            unsigned char tag = 0;
            const numberliteral::Result result = numberliteral::checkAndEncode(
                text.constData(), text.size(), width, bytes, &count, &tag);
            ASSERT_NE(result, numberliteral::General);
            const bool fits = isValidDigital(text, width);
            EXPECT_EQ(result == numberliteral::Fits, fits);
            // A token that does not fit has no encoding, so only the verdict is compared.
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

// Reals, exponents, infinity, and non-ASCII characters given as UTF-8 bytes, alone and after a 16#
// prefix, must all be left to the general path.
TEST(NumberLiteral, RealsInfinityAndOtherDigitsTakeTheGeneralPath)
{
    for (const char *token :
         {"1.5", "1e5", "-2.0E-4", "INF", "+INF", "-INF", "\xd9\xa3", "16#\xd9\xa3"}) {
        SCOPED_TRACE(token);
        const QString text = QString::fromUtf8(token);
        unsigned char bytes[4] = {};
        int count = 0;
        unsigned char tag = 0;
        // Only width 2 is used here, because the General result is expected whatever the width.
        EXPECT_EQ(
            numberliteral::checkAndEncode(text.constData(), text.size(), 2, bytes, &count, &tag),
            numberliteral::General);
    }
}

} // namespace
