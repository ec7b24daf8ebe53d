#include "syntax/valuesyntax.h"

#include "common/dollarescape.h"
#include "common/hexdigits.h"
#include "syntax/errorcodes.h"
#include "syntax/numberliteral.h"
#include "syntax/realnarrowing.h"
#include "syntax/stringliteral.h"
#include "syntax/tokenpatterns.h"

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
        if (const char letter = common::escapeLetterOf(value)) {
            appendEscape(letter);
            return;
        }
        if (value >= 0x20 && value < 0x80) {
            text += QLatin1Char(char(value));
            return;
        }
        text += QLatin1Char('$');
        text += QLatin1Char(common::lowerHexDigits[value >> 4]);
        text += QLatin1Char(common::lowerHexDigits[value & 0xF]);
        escapeChars += 2;
    }
};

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
        // Every escape is written back as its byte is: $41 as A, $l as $N.
        int byte = 0;
        i = stringliteral::readEscape(s, n, i, &byte);
        if (i < 0)
            return false;
        form.appendByte(byte);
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
    // A number token is read by the one-pass reader of the page compiler;
    // Qt's conversions below read what it passes on (digits outside ASCII,
    // reals beyond its quick reading) and texts that are no number token.
    if (isNumberToken(t)) {
        uchar bytes[4];
        int count = 0;
        uchar tag = 0;
        const numberliteral::Result read =
            numberliteral::checkAndEncode(t.constData(), t.size(), widthCode, bytes, &count, &tag);
        if (read != numberliteral::General)
            return read == numberliteral::Fits;
    }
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
