// The escape and hexadecimal digit tables that the literal readers and the
// writer of the normal form share: what the writer puts after `$` must read
// back as the byte it was written for, and every other character must not
// start a two-character escape.
#include "common/dollarescape.h"
#include "common/hexdigits.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cctype>

namespace {

TEST(EscapeTable, WrittenLettersReadBackAsTheirBytes)
{
    int named = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const char letter = common::escapeLetterOf(byte);
        if (letter == 0)
            continue;
        ++named;
        EXPECT_EQ(common::letterEscapeByte(ushort(uchar(letter))), byte) << byte;
    }
    // $ ' " and the four control characters line feed, form feed, carriage
    // return and tab.
    EXPECT_EQ(named, 7);
}

TEST(EscapeTable, LettersInEitherCaseAndNothingElse)
{
    const struct {
        char letter;
        int byte;
    } letters[] = {{'N', 0x0A}, {'L', 0x0A}, {'P', 0x0C}, {'R', 0x0D}, {'T', 0x09}};
    for (const auto &entry : letters) {
        EXPECT_EQ(common::letterEscapeByte(ushort(entry.letter)), entry.byte) << entry.letter;
        EXPECT_EQ(common::letterEscapeByte(ushort(std::tolower(entry.letter))), entry.byte)
            << entry.letter;
    }
    int escapes = 0;
    for (int u = 0; u < 0x10000; ++u)
        escapes += common::letterEscapeByte(ushort(u)) >= 0 ? 1 : 0;
    EXPECT_EQ(escapes, 13); // $ ' " and N L P R T in both cases
}

TEST(HexDigits, ValuesAndTablesAgree)
{
    for (int value = 0; value < 16; ++value) {
        EXPECT_EQ(common::hexDigitValue(ushort(common::lowerHexDigits[value])), value);
        EXPECT_EQ(common::hexDigitValue(ushort(common::upperHexDigits[value])), value);
    }
    int digits = 0;
    for (int u = 0; u < 0x10000; ++u)
        digits += common::hexDigitValue(ushort(u)) >= 0 ? 1 : 0;
    EXPECT_EQ(digits, 22); // 0-9, a-f, A-F; no digit outside ASCII
}

} // namespace
