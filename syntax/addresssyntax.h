// Address tokens: VB, VW or VD (any case) followed by a decimal byte offset.
#pragma once

#include "compiler/initdatblk_global.h"

#include <QString>

// 0 when the address is valid for a V memory of `vAreaSize` bytes and sets
// `widthCode` (0 byte, 1 word, 2 double word); -3 for a wrong prefix, -1 for a
// number part that is not decimal digits, -4 for too many digits or an
// address whose byte, word or double word does not lie inside V memory.
INITDATBLK_EXPORT int isValidAddr(const QString &addr, int vAreaSize, int &widthCode);
