// Address tokens: VB, VW or VD (any case) followed by a decimal byte offset.
#pragma once

#include "common/initdatexport.h"

#include <QString>

// 0 when the address is valid for a V memory of `vAreaSize` bytes and sets
// `widthCode` (0 byte, 1 word, 2 double word); -3 for a wrong prefix, -1 for a
// number part that is not decimal digits, -4 for too many digits or an
// address whose byte, word or double word does not lie inside V memory.
INITDATBLK_EXPORT int isValidAddr(const QString &addr, int vAreaSize, int &widthCode);

// The same check, also giving the address's byte offset (set when the number
// part was read, even when the address then lies outside V memory).
INITDATBLK_EXPORT int checkAddress(const QString &addr, int vAreaSize, int *widthCode,
                                   qint64 *offset);

// Width code of an address that has passed the check: 0 for VB, 1 for VW,
// 2 otherwise (any case).
INITDATBLK_EXPORT int addressWidth(const QString &addr);
