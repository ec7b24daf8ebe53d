// Value encoding: every literal form of every width, byte for byte.
#include "compiler/initdatblkcompiler.h"
#include "testproject.h"

#include <gtest/gtest.h>

// Each call builds a fresh compiler, so no state from one case can reach the next.
struct InitDatBlkCompilerTestAccess {
    static QByteArray converData(const QString &value, int widthCode, char &tag, unsigned char &len)
    {
        InitDatBlkCompiler compiler;
        return compiler.converData(value, widthCode, tag, len);
    }
};

namespace {

// The `bytes` field lists the expected output in hex, one pair per byte. `tag` is the expected
// type tag read as an unsigned byte, and `stringLength` is the expected `len`, which is 0 for
// every number.
struct EncodeCase {
    int width;
    const char *value;
    const char *bytes; // hex
    int tag;
    int stringLength;
};

class ConverDataTest : public ::testing::TestWithParam<EncodeCase>
{
};

TEST_P(ConverDataTest, GivesBytesTagAndStringLength)
{
    const EncodeCase &c = GetParam();
    char tag = 0;
    unsigned char len = 0xEE; // must be reset for numbers
    const QByteArray bytes =
        InitDatBlkCompilerTestAccess::converData(QString::fromUtf8(c.value), c.width, tag, len);
    // Both sides go through `hexBytes`, so a mismatch shows up as readable hex text.
    EXPECT_EQ(hexBytes(bytes), hexBytes(fromHex(c.bytes)));
    // `tag` is a plain `char`, which may be signed. Going through `uchar` lets a tag compare as 0
    // to 255.
    EXPECT_EQ(int(uchar(tag)), c.tag);
    EXPECT_EQ(int(len), c.stringLength);
}

// A double-quoted string gets a length byte before its bytes, so "AB" gives 02 41 42, while a
// single-quoted one gets none. A sign picks tag 4 with the two's-complement low byte (-1 gives
// ff), and an unsigned 255 gets tag 3.
const EncodeCase byteCases[] = {
    {0, "-1", "ff", 4, 0},
    {0, "-128", "80", 4, 0},
    {0, "+5", "05", 4, 0},
    {0, "255", "ff", 3, 0},
    {0, "0", "00", 3, 0},
    {0, "2#101", "05", 1, 0},
    {0, "2#11111111", "ff", 1, 0},
    {0, "16#0a", "0a", 2, 0},
    {0, "16#FF", "ff", 2, 0},
    {0, "\"AB\"", "02 41 42", 28, 2},
    {0, "\"\"", "00", 28, 0},
    {0, "\"a$Nb\"", "03 61 0a 62", 28, 3},
    {0, "\"$$$'$\"$P$R$T$41\"", "07 24 27 22 0c 0d 09 41", 28, 7},
    {0, "'AB'", "41 42", 29, 2},
    {0, "''", "", 29, 0},
    {0, "  7  ", "07", 3, 0}, // white space around the token is dropped
};
INSTANTIATE_TEST_SUITE_P(Byte, ConverDataTest, ::testing::ValuesIn(byteCases));

// Words come out high byte first: 258 gives 01 02, and -2 gives ff fe under the signed tag 12.
const EncodeCase wordCases[] = {
    {1, "-2", "ff fe", 12, 0},
    {1, "-32768", "80 00", 12, 0},
    {1, "+1", "00 01", 12, 0},
    {1, "65535", "ff ff", 11, 0},
    {1, "258", "01 02", 11, 0},
    {1, "16#1234", "12 34", 10, 0},
    {1, "2#1000000000000001", "80 01", 9, 0},
    {1, "'AB'", "41 42", 30, 2},
    {1, "'$N$41'", "0a 41", 30, 2},
};
INSTANTIATE_TEST_SUITE_P(Word, ConverDataTest, ::testing::ValuesIn(wordCases));

// A point or an exponent makes a single-precision real under tag 23, so 1.0 gives 3f 80 00 00.
// Other decimals split by sign into tags 22 and 21.
const EncodeCase doubleWordCases[] = {
    {2, "1.0", "3f 80 00 00", 23, 0},
    {2, "-2.5", "c0 20 00 00", 23, 0},
    {2, "1e5", "47 c3 50 00", 23, 0},
    {2, "1.5E-1", "3e 19 99 9a", 23, 0},
    {2, "+0.0", "00 00 00 00", 23, 0},
    {2, "INF", "7f 80 00 00", 23, 0},
    {2, "+INF", "7f 80 00 00", 23, 0},
    {2, "-INF", "ff 80 00 00", 23, 0},
    {2, "-1", "ff ff ff ff", 22, 0},
    {2, "-2147483648", "80 00 00 00", 22, 0},
    {2, "+2147483647", "7f ff ff ff", 22, 0},
    {2, "4294967295", "ff ff ff ff", 21, 0},
    {2, "305419896", "12 34 56 78", 21, 0},
    {2, "16#DEADBEEF", "de ad be ef", 20, 0}, // hex digit E is no exponent
    {2, "16#e", "00 00 00 0e", 20, 0},
    {2, "2#10000000000000000000000000000001", "80 00 00 01", 19, 0},
    {2, "'ABCD'", "41 42 43 44", 31, 4},
    // Any width code other than 0 and 1 is a double word.
    {7, "-1", "ff ff ff ff", 22, 0},
};
INSTANTIATE_TEST_SUITE_P(DoubleWord, ConverDataTest, ::testing::ValuesIn(doubleWordCases));

} // namespace
