// String literals whose inner text is ASCII, checked and encoded in one pass
// over their characters: the common case of page text, read once instead of
// once for the check, once for its normal form and once more for the bytes.
#pragma once

#include "common/initdatexport.h"

#include <QByteArray>
#include <QChar>

namespace stringliteral {

// What the check found: an error code of the line checker (InitDatOk when the
// literal is valid for the width), or `general` when the inner text holds a
// character outside ASCII, whose byte count depends on the local encoding.
constexpr int general = 1;

// A string token (isStringToken: quoted at both ends) checked against
// `widthCode` (0 byte, 1 word, else double word) as isValidStringInitDatBlk
// does, and encoded as the value encoding does. On InitDatOk `*bytes`, `*tag`
// and `*stringLength` hold the encoding; otherwise they are unspecified.
INITDATBLK_EXPORT int checkAndEncode(const QChar *s, int n, int widthCode, QByteArray *bytes,
                                     quint8 *tag, quint8 *stringLength);

// The escape that starts with the `$` at s[i] of the inner text s[0..n): `$`
// and a letter or sign, or `$` and two hexadecimal digits. Returns the index
// of its last character and sets `*byte` to the byte it stands for; -1 for an
// escape that is incomplete or unknown. The one reader of escapes, for the
// bytes of a literal and for its normal form alike.
int readEscape(const QChar *s, int n, int i, int *byte);

} // namespace stringliteral
