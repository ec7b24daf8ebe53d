// The three token shapes of a page line, matched by hand against the whole
// token. A digit is anything QChar::isDigit accepts.
#pragma once

#include "common/initdatexport.h"

#include <QString>

// A global symbol name or an address: an ASCII letter, an underscore or a CJK
// ideograph (U+4E00..U+9FA5) first, then any of those, digits and colons.
INITDATBLK_EXPORT bool isSymbolNameToken(const QString &token);
// A number literal: [+-] digits [. digits] [e|E [+-] digits], [+-]INF (capitals
// only), 16# with hexadecimal digits, 2# with binary digits.
INITDATBLK_EXPORT bool isNumberToken(const QString &token);
// A string literal: at least two characters, starting and ending with the same
// quote, " or ', anything in between.
INITDATBLK_EXPORT bool isStringToken(const QString &token);

// The same tests over `n` characters at `s`.
INITDATBLK_EXPORT bool isSymbolNameToken(const QChar *s, int n);
INITDATBLK_EXPORT bool isNumberToken(const QChar *s, int n);
INITDATBLK_EXPORT bool isStringToken(const QChar *s, int n);
