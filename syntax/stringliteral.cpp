#include "syntax/stringliteral.h"

#include "block/blockformat.h"
#include "common/dollarescape.h"
#include "common/hexdigits.h"
#include "syntax/errorcodes.h"

namespace stringliteral {
namespace {

// Writes the bytes of the inner text s[0..n) to `out` (room for n bytes) and
// sets `*count` to their number. InitDatErrSyntax for a quote that is not
// escaped or an escape that is incomplete or unknown; `general` for a
// character outside ASCII (the walk still runs to the end, since a later
// fault decides the answer whatever the encoding).
int innerBytes(const QChar *s, int n, char *out, int *count)
{
    bool ascii = true;
    char *const begin = out;
    for (int i = 0; i < n; ++i) {
        const ushort u = s[i].unicode();
        if (u == '"' || u == '\'')
            return InitDatErrSyntax;
        if (u != '$') {
            ascii = ascii && u < 0x80;
            *out++ = char(u);
            continue;
        }
        int byte = 0;
        i = readEscape(s, n, i, &byte);
        if (i < 0)
            return InitDatErrSyntax;
        *out++ = char(byte);
    }
    *count = int(out - begin);
    return ascii ? InitDatOk : general;
}

} // namespace

int readEscape(const QChar *s, int n, int i, int *byte)
{
    if (i + 1 >= n)
        return -1;
    const int letter = common::letterEscapeByte(s[i + 1].unicode());
    if (letter >= 0) {
        *byte = letter;
        return i + 1;
    }
    const int high = common::hexDigitValue(s[i + 1].unicode());
    const int low = i + 2 < n ? common::hexDigitValue(s[i + 2].unicode()) : -1;
    if (high < 0 || low < 0)
        return -1;
    *byte = high * 16 + low;
    return i + 2;
}

int checkAndEncode(const QChar *s, int n, int widthCode, QByteArray *bytes, quint8 *tag,
                   quint8 *stringLength)
{
    using namespace blockformat;
    if (n < 2)
        return InitDatErrSyntax;
    const bool doubleQuoted = s[0] == QLatin1Char('"');
    // A double-quoted string at a byte address starts with its length byte.
    const int lead = doubleQuoted && widthCode == InitDatByte ? 1 : 0;
    bytes->resize(lead + n - 2);
    int count = 0;
    const int result = innerBytes(s + 1, n - 2, bytes->data() + lead, &count);
    if (result != InitDatOk)
        return result;
    bytes->resize(lead + count);
    switch (widthCode) {
    case InitDatByte:
        if (doubleQuoted) {
            if (count > maxStringLength)
                return InitDatErrStringLength;
            bytes->data()[0] = char(count);
            *tag = TagByteString;
        } else {
            *tag = TagByteChars;
        }
        *stringLength = quint8(count);
        return InitDatOk;
    case InitDatWord:
        if (doubleQuoted || count != 2)
            return InitDatErrWrongSize;
        *tag = TagWordChars;
        *stringLength = 2;
        return InitDatOk;
    default:
        if (doubleQuoted || count != 4)
            return InitDatErrWrongSize;
        *tag = TagDWordChars;
        *stringLength = 4;
        return InitDatOk;
    }
}

} // namespace stringliteral
