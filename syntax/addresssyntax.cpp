#include "syntax/addresssyntax.h"

#include "syntax/errorcodes.h"

namespace {

// Longest run of digits from the first non-zero one: offsets go up to 6 digits.
constexpr int maxSignificantDigits = 6;

bool isAsciiLetter(QChar c, char upper)
{
    return c.unicode() == ushort(upper) || c.unicode() == ushort(upper + ('a' - 'A'));
}

// Width code of the two-letter prefix, or -1 when it is none of VB, VW, VD.
// Only the ASCII letters upper-case to these, so comparing them is enough.
int widthOfPrefix(const QString &addr)
{
    if (addr.size() < 2 || !isAsciiLetter(addr.at(0), 'V'))
        return -1;
    const QChar second = addr.at(1);
    if (isAsciiLetter(second, 'B'))
        return InitDatByte;
    if (isAsciiLetter(second, 'W'))
        return InitDatWord;
    if (isAsciiLetter(second, 'D'))
        return InitDatDoubleWord;
    return -1;
}

int byteCountOfWidth(int widthCode)
{
    switch (widthCode) {
    case InitDatByte:
        return 1;
    case InitDatWord:
        return 2;
    default:
        return 4;
    }
}

} // namespace

int checkAddress(const QString &addr, int vAreaSize, int *widthCode, qint64 *offsetOut)
{
    *widthCode = InitDatByte;
    const int width = widthOfPrefix(addr);
    if (width < 0)
        return InitDatErrUndefinedAddress;

    // The number part must be plain decimal digits: anything else (nothing,
    // letters, blanks) would otherwise read as offset 0 and pass unnoticed.
    const int n = addr.size();
    if (n == 2)
        return InitDatErrSyntax;
    int firstNonZero = -1;
    for (int i = 2; i < n; ++i) {
        const ushort c = addr.at(i).unicode();
        if (c < '0' || c > '9')
            return InitDatErrSyntax;
        if (firstNonZero < 0 && c != '0')
            firstNonZero = i - 2;
    }

    // Leading zeros are free, but a number part of zeros only is counted
    // whole plus one, so at most five zeros pass.
    const int numberLength = n - 2;
    if (numberLength - firstNonZero > maxSignificantDigits)
        return InitDatErrAddressRange;

    qint64 offset = 0;
    for (int i = 2; i < n; ++i)
        offset = offset * 10 + (addr.at(i).unicode() - '0');

    // A V area smaller than the width leaves a negative bound, so no address
    // of that width is valid.
    *widthCode = width;
    *offsetOut = offset;
    const qint64 highest = qint64(vAreaSize) - byteCountOfWidth(width);
    if (offset > highest)
        return InitDatErrAddressRange;
    return InitDatOk;
}

int isValidAddr(const QString &addr, int vAreaSize, int &widthCode)
{
    qint64 offset = 0;
    return checkAddress(addr, vAreaSize, &widthCode, &offset);
}

int addressWidth(const QString &addr)
{
    if (addr.size() >= 2 && isAsciiLetter(addr.at(0), 'V')) {
        if (isAsciiLetter(addr.at(1), 'B'))
            return InitDatByte;
        if (isAsciiLetter(addr.at(1), 'W'))
            return InitDatWord;
    }
    return InitDatDoubleWord;
}
