/*
 * Recognizes symbol names, number literals and string literals by walking the characters of a
 * whole token. Each `QString` overload forwards to the pointer-and-length form, which does the
 * work. Shared helpers classify characters, testing ASCII digits by range and deferring other code
 * points to `QChar::isDigit`. Symbol-name tails are checked against a bit table built at compile
 * time.
 */
#include "syntax/tokenpatterns.h"

namespace {

bool isAsciiLetter(ushort u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isIdeograph(ushort u)
{
    return u >= 0x4E00 && u <= 0x9FA5;
}

bool isDigitAt(const QChar *s, int i)
{
    const ushort u = s[i].unicode();
    // Below 0x80, only '0' to '9' count as digits. Any other code point is left to
    // `QChar::isDigit`, so non-ASCII digits also satisfy the number pattern.
    if (u < 0x80)
        return u >= '0' && u <= '9';
    return s[i].isDigit();
}

// Moves `i` past a run of digits; false when there is none.
bool skipDigits(const QChar *s, int n, int &i)
{
    const int start = i;
    while (i < n && isDigitAt(s, i))
        ++i;
    return i > start;
}

bool isSign(ushort u)
{
    return u == '+' || u == '-';
}

// Returns false as soon as the token runs out before the prefix does, so "16" does not start with
// "16#".
bool startsWith(const QChar *s, int n, const char *prefix)
{
    int i = 0;
    for (; prefix[i]; ++i) {
        if (i >= n || s[i].unicode() != ushort(prefix[i]))
            return false;
    }
    return true;
}

} // namespace

bool isSymbolNameToken(const QString &token)
{
    return isSymbolNameToken(token.constData(), token.size());
}

namespace {

// The ASCII characters that may follow the first one of a symbol name:
// letters, digits, '_' and ':'. One bit per character.
struct NameTailTable {
    // Two 64-bit words cover the 128 ASCII codes. `c / 64` picks the word and `c % 64` the bit, so
    // ':' (58) is bit 58 of `bits[0]` and 'a' (97) is bit 33 of `bits[1]`.
    quint64 bits[2] = {0, 0};
    constexpr NameTailTable()
    {
        for (int c = 0; c < 128; ++c) {
            const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                 (c >= '0' && c <= '9') || c == '_' || c == ':';
            if (allowed)
                bits[c / 64] |= quint64(1) << (c % 64);
        }
    }
    // Only meaningful for `u` below 128; the caller tests `u < 0x80` before using it.
    constexpr bool has(ushort u) const { return (bits[u / 64] >> (u % 64)) & 1; }
};
constexpr NameTailTable nameTail;

} // namespace

bool isSymbolNameToken(const QChar *s, int n)
{
    if (n == 0)
        return false;
    const ushort first = s[0].unicode();
    if (!isAsciiLetter(first) && first != '_' && !isIdeograph(first))
        return false;
    for (int i = 1; i < n; ++i) {
        const ushort u = s[i].unicode();
        // Past ASCII, only ideographs and Unicode digits are accepted, so a non-ASCII letter
        // rejects the name.
        if (u < 0x80 ? nameTail.has(u) : (isIdeograph(u) || s[i].isDigit()))
            continue;
        return false;
    }
    return true;
}

bool isNumberToken(const QString &token)
{
    return isNumberToken(token.constData(), token.size());
}

bool isNumberToken(const QChar *s, int n)
{
    // "16#" alone fails. Hexadecimal letters are accepted in either case.
    if (startsWith(s, n, "16#")) {
        if (n == 3)
            return false;
        for (int i = 3; i < n; ++i) {
            const ushort u = s[i].unicode();
            if (!((u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || isDigitAt(s, i)))
                return false;
        }
        return true;
    }
    if (startsWith(s, n, "2#")) {
        if (n == 2)
            return false;
        for (int i = 2; i < n; ++i) {
            const ushort u = s[i].unicode();
            if (u != '0' && u != '1')
                return false;
        }
        return true;
    }

    int i = 0;
    if (i < n && isSign(s[i].unicode()))
        ++i;
    // INF matches only when exactly three characters follow the optional sign, so "INFX" and "inf"
    // both fail.
    if (n - i == 3 && startsWith(s + i, 3, "INF"))
        return true;
    // A digit must come first, so ".5" fails. A point must also be followed by digits, so "5."
    // fails.
    if (!skipDigits(s, n, i))
        return false;
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        if (!skipDigits(s, n, i))
            return false;
    }
    // The exponent's sign is optional but its digits are not, so "1e" and "1e+" fail.
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && isSign(s[i].unicode()))
            ++i;
        if (!skipDigits(s, n, i))
            return false;
    }
    // Requiring the scan to reach the end rejects trailing characters, such as "12a".
    return i == n;
}

bool isStringToken(const QString &token)
{
    return isStringToken(token.constData(), token.size());
}

bool isStringToken(const QChar *s, int n)
{
    if (n < 2)
        return false;
    const QChar first = s[0];
    if (first != QLatin1Char('"') && first != QLatin1Char('\''))
        return false;
    // Only the first and last characters are compared, so quotes in between never reject the
    // token.
    return s[n - 1] == first;
}
