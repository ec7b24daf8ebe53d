#include "syntax/valuesyntax.h"

#include "syntax/errorcodes.h"
#include "syntax/realnarrowing.h"

#include <prjconvert.h>

#include <QStringView>

namespace {

constexpr qulonglong maxByte = 0xFF;
constexpr qulonglong maxWord = 0xFFFF;
constexpr qulonglong maxDoubleWord = 0xFFFFFFFFu;

// Largest string that a length byte can describe.
constexpr int maxCountedStringBytes = 255;

// The literal as the number rules read it: white space collapsed, capitals.
// Most tokens need neither step and are returned without a copy.
QString normalizedNumberText(const QString &text)
{
    bool hasSpace = false;
    bool mayHaveCase = false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        hasSpace = hasSpace || c.isSpace();
        mayHaveCase = mayHaveCase || u >= 0x80 || (u >= 'a' && u <= 'z');
    }
    QString t = hasSpace ? text.simplified() : text;
    return mayHaveCase ? t.toUpper() : t;
}

// Conversions as Qt's toULong / toLong do them with a 32-bit long: the whole
// text must be a number of the base, and its value must fit in 32 bits.
// Qt reads through the 64-bit conversion and then narrows, which is exactly
// what these do.
bool convertsUnsigned(QStringView text, int base, qulonglong max)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, base);
    return ok && value <= maxDoubleWord && value <= max;
}

bool convertsSigned(QStringView text, qlonglong min, qlonglong max)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok && value >= min && value <= max;
}

bool isInfinity(const QString &t)
{
    return t == QLatin1String("INF") || t == QLatin1String("+INF") || t == QLatin1String("-INF");
}

bool startsWithSign(const QString &t)
{
    return t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'));
}

bool fitsByteOrWord(const QString &t, qulonglong max, qlonglong signedMin, qlonglong signedMax)
{
    if (isInfinity(t))
        return false;
    if (t.startsWith(QLatin1String("2#")))
        return convertsUnsigned(QStringView(t).mid(2), 2, max);
    if (t.startsWith(QLatin1String("16#")))
        return convertsUnsigned(QStringView(t).mid(3), 16, max);
    if (startsWithSign(t))
        return convertsSigned(QStringView(t), signedMin, signedMax);
    return convertsUnsigned(QStringView(t), 10, max);
}

bool fitsDoubleWord(const QString &t)
{
    if (t.startsWith(QLatin1String("2#")))
        return convertsUnsigned(QStringView(t).mid(2), 2, maxDoubleWord);
    if (t.startsWith(QLatin1String("16#")))
        return convertsUnsigned(QStringView(t).mid(3), 16, maxDoubleWord);
    if (isInfinity(t))
        return true;
    if (t.contains(QLatin1Char('.')) || t.contains(QLatin1Char('E'))) {
        // A real is stored as the nearest single-precision number: a value
        // that rounds beyond the largest, or one that is not zero but would
        // be stored as zero, does not fit (subnormals that stay non-zero
        // pass).
        bool ok = false;
        const double value = t.toDouble(&ok);
        float narrowed = 0;
        return ok && syntax::narrowsToSingle(value, &narrowed);
    }
    if (startsWithSign(t))
        return convertsSigned(QStringView(t), -2147483648LL, 2147483647LL);
    return convertsUnsigned(QStringView(t), 10, maxDoubleWord);
}

int hexDigitValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The letter of the two-character escape that `$` followed by `next`
// stands for ($$ $' $" $N $P $R $T, letters in either case, $L as $N), or 0
// when `next` starts no such escape.
char letterEscape(ushort next)
{
    switch (next) {
    case '$':
    case '\'':
    case '"':
        return char(next);
    case 'L':
    case 'l':
    case 'N':
    case 'n':
        return 'N';
    case 'P':
    case 'p':
        return 'P';
    case 'R':
    case 'r':
        return 'R';
    case 'T':
    case 't':
        return 'T';
    default:
        return 0;
    }
}

// The letter of the two-character escape a byte value is written as, or 0.
char namedByteEscape(int value)
{
    switch (value) {
    case 0x24:
        return '$';
    case 0x27:
        return '\'';
    case 0x22:
        return '"';
    case 0x0A:
        return 'N';
    case 0x0C:
        return 'P';
    case 0x0D:
        return 'R';
    case 0x09:
        return 'T';
    default:
        return 0;
    }
}

// The inner text being rewritten, with what the byte count needs.
struct NormalForm {
    QString text;
    int escapeChars = 0; // characters of the escapes beyond their one byte
    bool ascii = true;

    void appendEscape(char letter)
    {
        text += QLatin1Char('$');
        text += QLatin1Char(letter);
        escapeChars += 1;
    }

    // A byte written as $ and two hexadecimal digits: a named escape, the
    // plain character for 20..7F, or $ with lower-case digits otherwise. 80
    // stays an escape because the local encoding may need two bytes for it.
    void appendByte(int value)
    {
        if (const char letter = namedByteEscape(value)) {
            appendEscape(letter);
            return;
        }
        if (value >= 0x20 && value < 0x80) {
            text += QLatin1Char(char(value));
            return;
        }
        static const char digits[] = "0123456789abcdef";
        text += QLatin1Char('$');
        text += QLatin1Char(digits[value >> 4]);
        text += QLatin1Char(digits[value & 0xF]);
        escapeChars += 2;
    }
};

// Rewrites the escape that starts with the `$` at `s[i]`; returns the index
// of its last character, or -1 for an escape that is incomplete or unknown.
int rewriteEscape(const QChar *s, int n, int i, NormalForm &form)
{
    if (i + 1 >= n)
        return -1;
    if (const char letter = letterEscape(s[i + 1].unicode())) {
        form.appendEscape(letter);
        return i + 1;
    }
    const int high = hexDigitValue(s[i + 1]);
    if (high < 0 || i + 2 >= n)
        return -1;
    const int low = hexDigitValue(s[i + 2]);
    if (low < 0)
        return -1;
    form.appendByte(high * 16 + low);
    return i + 2;
}

// Rewrites the inner text of a string literal into normal form and counts the
// bytes it stands for; every escape is one byte. False for a quote that is
// not escaped or an escape that is incomplete or unknown.
bool normalizeInnerText(const QString &inner, QString &out, int &byteCount)
{
    const QChar *s = inner.constData();
    const int n = inner.size();
    NormalForm form;
    form.text.reserve(n);
    for (int i = 0; i < n; ++i) {
        const ushort u = s[i].unicode();
        // A quote reached here is not the second half of an escape, so the
        // run of $ before it is even: it would end the literal.
        if (u == '"' || u == '\'')
            return false;
        if (u != '$') {
            form.ascii = form.ascii && u < 0x80;
            form.text += s[i];
            continue;
        }
        i = rewriteEscape(s, n, i, form);
        if (i < 0)
            return false;
    }
    // ASCII is one byte in every local 8-bit encoding; anything else is
    // counted as the local encoding stores it.
    const int encodedLength = form.ascii ? form.text.size() : form.text.toLocal8Bit().size();
    byteCount = encodedLength - form.escapeChars;
    out = form.text;
    return true;
}

} // namespace

bool isValidDigital(const QString &text, int widthCode)
{
    const QString t = normalizedNumberText(text);
    switch (widthCode) {
    case InitDatByte:
        return fitsByteOrWord(t, maxByte, -128, 127);
    case InitDatWord:
        return fitsByteOrWord(t, maxWord, -32768, 32767);
    default:
        return fitsDoubleWord(t);
    }
}

int isValidStringInitDatBlk(QString &text, int widthCode)
{
    const QString literal = simplify(text);
    // Shorter than a pair of quotes there is no inner text to speak of.
    if (literal.size() < 2)
        return InitDatErrSyntax;
    const QChar quote = literal.at(0);
    QString inner;
    int byteCount = 0;
    if (!normalizeInnerText(literal.mid(1, literal.size() - 2), inner, byteCount))
        return InitDatErrSyntax;

    const bool doubleQuoted = quote == QLatin1Char('"');
    const bool singleQuoted = quote == QLatin1Char('\'');
    switch (widthCode) {
    case InitDatByte:
        if (doubleQuoted && byteCount > maxCountedStringBytes)
            return InitDatErrStringLength;
        break;
    case InitDatWord:
        if (!singleQuoted || byteCount != 2)
            return InitDatErrWrongSize;
        break;
    default:
        if (!singleQuoted || byteCount != 4)
            return InitDatErrWrongSize;
        break;
    }

    text = quote + inner + literal.at(literal.size() - 1);
    return InitDatOk;
}
