// Address tokens: prefix, number part, digit count and V memory range.
#include "compiler/initdatblkcompiler.h"
#include "syntax/addresssyntax.h"

#include <gtest/gtest.h>

struct InitDatBlkCompilerTestAccess {
    static int addrFlag(const QString &addr)
    {
        InitDatBlkCompiler compiler;
        return compiler.getAddrFlag(addr);
    }
};

namespace {

struct AddrCase {
    const char *token;
    int vAreaSize;
    int result;
    int widthCode;
};

TEST(AddressSyntax, IsValidAddr)
{
    const AddrCase cases[] = {
        {"VB0", 100, 0, 0},
        {"vw10", 100, 0, 1},
        {"Vd8", 100, 0, 2},
        {"VB99", 100, 0, 0},
        {"VB100", 100, -4, 0},
        {"VW98", 100, 0, 1},
        {"VW99", 100, -4, 1},
        {"VD96", 100, 0, 2},
        {"VD97", 100, -4, 2},
        {"VB000042", 100, 0, 0}, // leading zeros are free
        {"VB00000", 100, 0, 0},
        {"VB000000", 100, -4, 0}, // zeros only: at most five
        {"VX10", 100, -3, 0},
        {"V10", 100, -3, 0},
        {"MB10", 100, -3, 0},
        {"V", 100, -3, 0},
        {"", 100, -3, 0},
        {" VB1", 100, -3, 0},
        {"VB", 100, -1, 0}, // number part missing or not plain digits
        {"VBX", 100, -1, 0},
        {"VB1A", 100, -1, 0},
        {"VB 1", 100, -1, 0},
        {"VB-1", 100, -1, 0},
        {"VB+1", 100, -1, 0},
        {"VB\xd9\xa3", 100, -1, 0},           // an Arabic-Indic digit is no decimal digit here
        {"VB00000001234567", 1 << 30, -4, 0}, // 7 digits after the zeros
        {"VB1234567", 1 << 30, -4, 0},
        {"VB123456", 1 << 30, 0, 0},
        {"VB999999", 1000000, 0, 0},
        {"VB999999", 999999, -4, 0},
        {"VD65532", 65536, 0, 2},
        {"VD65533", 65536, -4, 2},
        {"VB1", 2, 0, 0},
        {"VW0", 2, 0, 1},
        {"VD0", 2, -4, 2}, // V area smaller than a double word
        {"VB0", 0, -4, 0},
        {"VB0", -5, -4, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf8(c.token).toStdString() + " in " +
                     std::to_string(c.vAreaSize));
        int widthCode = 77;
        EXPECT_EQ(isValidAddr(QString::fromUtf8(c.token), c.vAreaSize, widthCode), c.result);
        // The width code is cleared on entry and set once the prefix and
        // digit count have passed; it counts for callers only on success.
        EXPECT_EQ(widthCode, c.widthCode);
    }
}

TEST(AddressSyntax, GetAddrFlag)
{
    const struct {
        const char *token;
        int widthCode;
    } cases[] = {
        {"VB7", 0}, {"vb7", 0}, {"Vw7", 1}, {"VW0", 1}, {"vd7", 2}, {"VD4", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(InitDatBlkCompilerTestAccess::addrFlag(QString::fromLatin1(c.token)),
                  c.widthCode);
    }
}

} // namespace
