// Byte and text conversion helpers of the project services.
#pragma once

#include "prjservices_global.h"

#include <QByteArray>
#include <QString>

// 4 bytes, most significant first.
PRJSERVICES_EXPORT QByteArray intToByteArray(int value);
PRJSERVICES_EXPORT QByteArray intToByteArray(unsigned int value);
// 2 bytes, most significant first.
PRJSERVICES_EXPORT QByteArray shortToByteArray(unsigned short value);
// The first `width` bytes (at most 4) of `bytes`, most significant first.
// Missing bytes count as 0.
PRJSERVICES_EXPORT unsigned int byteArrayToUInt(QByteArray bytes, int width);
// Reverses the byte order of `bytes` in place.
PRJSERVICES_EXPORT void toBigEndian(QByteArray &bytes);

// Leading and trailing white space removed; white space inside is kept as it is.
PRJSERVICES_EXPORT QString simplify(const QString &text);
// 0-based position of the n-th occurrence (n from 1) of `what` in `text`, or -1.
PRJSERVICES_EXPORT int findIndex(const QString &text, const QString &what, int n);

// The bytes of the inner text of a checked string literal in its normal form:
// $$ $' $" $N $P $R $T give 24 27 22 0A 0C 0D 09, $ and two hexadecimal
// digits give that byte, any other character its local 8-bit encoding.
PRJSERVICES_EXPORT QByteArray converStr(const QString &text);
// A text that, between quotes, is a valid string literal in normal form and
// that converStr turns back into the same bytes.
PRJSERVICES_EXPORT QString reConverStr(const QByteArray &bytes);

// The page-protection form of a 4-byte page password as the compiled block
// carries it. This is an obfuscation that keeps the password out of plain
// sight in the block, not a security measure: anyone can reverse it.
PRJSERVICES_EXPORT QByteArray encodePwdLen4(const QByteArray &password);
PRJSERVICES_EXPORT QByteArray decodePwdLen4(const QByteArray &encoded);
