// Value literals: numbers checked against a width, strings checked, counted and
// rewritten into their normal form.
#pragma once

#include "common/initdatexport.h"

#include <QString>

// True when the number literal fits the width (0 byte, 1 word, other double word).
INITDATBLK_EXPORT bool isValidDigital(const QString &text, int widthCode);
// 0 when the string literal fits the width, and `text` then holds it with its
// escapes in normal form; -1 quote or escape error; -5 wrong size for a word
// or double word; -6 double-quoted byte string longer than 255 bytes.
INITDATBLK_EXPORT int isValidStringInitDatBlk(QString &text, int widthCode);
