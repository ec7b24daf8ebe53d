// Value encoding: one checked value literal of a data page line becomes the
// bytes it places in V memory, with the value type tag that records its width
// and literal form for the block (tags in block/blockformat.h).
#pragma once

#include "common/initdatexport.h"

#include <QByteArray>
#include <QString>

namespace valueencoding {

// The bytes of a literal that the value checks accepted for `widthCode`
// (string literals in their normal form), most significant byte first; sets
// the type tag and, for the string tags, the string length (else 0). Never
// fails: a literal that does not convert is stored as 0 under its tag.
INITDATBLK_EXPORT QByteArray encode(const QString &value, int widthCode, char &typeTag,
                                    unsigned char &stringLength);

} // namespace valueencoding
