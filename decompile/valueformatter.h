// Value text formatter: turns the value descriptors of a compiled block, read
// over its V image, back into page text in the number and string forms that
// their value type tags record.
#pragma once

#include "common/initdatexport.h"

#include <QBitArray>
#include <QMap>
#include <QString>

// The V offsets that rendered values cover, one bit per image byte.
using CoveredSet = QBitArray;

// Renders `valueCount` descriptors of `stream` (`streamLength` bytes, starting
// right behind the value count) over `image` (`imageLength` bytes). Each piece
// (a new line "\nVB3    16#05" or a continuation ", 16#05") is appended to the
// text of the descriptor's page in `pageTexts`; the offsets each value covers
// are set in `covered`, which is resized to the image length. Returns 0 when
// every descriptor was valid, -1 at the first one that is not (invalid tag or
// string length, a value, gap run or descriptor reaching past either buffer);
// what was written then is to be discarded.
INITDATBLK_EXPORT int reConverData(const unsigned char *image, int imageLength, int valueCount,
                                   const unsigned char *stream, int streamLength,
                                   QMap<unsigned int, QString> *pageTexts, CoveredSet *covered);

namespace valueformatter {

// The text of one value without its address: "2#101", "16#05", "255", "+5",
// "1.500000", "+INF", "16#7FC00000" (a NaN), "'AB'", "\"ABC\"". `bytes` are the
// `width` image bytes the value occupies; the caller has checked them.
INITDATBLK_EXPORT QString valueText(unsigned char tag, const unsigned char *bytes, int width);

// The text of a single-precision real: "%#.7G" when that reads back as the
// same four bytes, else the fewest more digits that do; "+INF", "-INF"; a NaN
// as its double word "16#XXXXXXXX".
INITDATBLK_EXPORT QString realText(quint32 bits);

// "VB", "VW" or "VD": the address letters of a value of this tag.
INITDATBLK_EXPORT const char *addressPrefix(unsigned char tag);

// Appends the piece of page text of one value to `text`: ", " behind the value
// before it (continuation flag `continuation`), or a line feed and the address
// ("\nVW10    ") for a value that starts a line, then its text as valueText
// gives it. `bytes` are the `width` image bytes at V offset `address`.
INITDATBLK_EXPORT void appendPiece(QString *text, unsigned char tag, unsigned char continuation,
                                   int address, const unsigned char *bytes, int width);

} // namespace valueformatter
