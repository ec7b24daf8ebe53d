// Which global symbol names a data page line can use.
#pragma once

#include "common/initdatexport.h"

#include <QString>

namespace initdat {

// True when a page line can name the symbol: an ASCII letter, an underscore
// or a CJK ideograph U+4E00..U+9FA5 first, then ASCII letters, digits,
// underscores or such ideographs. A colon is refused: a page line cuts a
// token at its first colon, so the line could never reach such a symbol.
INITDATBLK_EXPORT bool isUsableSymbolName(const QString &name);

// True when a page line can use `text` in a symbol's place: as an address
// inside V memory of `vAreaSize` bytes, or as a number or string literal of
// some width.
INITDATBLK_EXPORT bool isUsableSymbolText(const QString &text, int vAreaSize);

} // namespace initdat
