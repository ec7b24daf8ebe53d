// Number literals checked and encoded in one pass over their characters:
// the common case of page text, read once instead of once for the check and
// once more for the encoding.
#pragma once

#include "common/initdatexport.h"

#include <QChar>

namespace numberliteral {

enum Result {
    DoesNotFit = 0, // the literal is not valid for the width (code -5)
    Fits = 1,       // `bytes` holds the `*count` bytes, `*tag` the value type tag
    General = -1,   // digits outside ASCII and reals the quick reading does not
                    // take: use the general check and encoding instead
};

// A number token (isNumberToken) checked against `widthCode` (0 byte, 1 word,
// else double word) as isValidDigital does, and encoded as the value
// encoding does, most significant byte first.
INITDATBLK_EXPORT Result checkAndEncode(const QChar *s, int n, int widthCode,
                                        unsigned char bytes[4], int *count, unsigned char *tag);

// The same for integers alone: General for anything but a decimal integer
// of ASCII digits with an optional sign, or a binary (2#) or hexadecimal
// (16#) one. Any other text, number token or not, gives General; a literal
// it takes is always a number token, so the caller need not ask first.
INITDATBLK_EXPORT Result checkAndEncodeInteger(const QChar *s, int n, int widthCode,
                                               unsigned char bytes[4], int *count,
                                               unsigned char *tag);

} // namespace numberliteral
