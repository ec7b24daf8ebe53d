// The stored form of one data page: two length-prefixed byte arrays, a header
// array (one byte 00 when written, ignored when read) and the page text in the
// local 8-bit encoding. Each array is a 32-bit big-endian byte count followed
// by the bytes; the count FFFFFFFF stands for a null array with no bytes.
#pragma once

#include "common/initdatexport.h"

#include <QByteArray>
#include <QString>

namespace datapagerecord {

// The record of a page text: 00 00 00 01 00, the text's byte count, the text.
INITDATBLK_EXPORT QByteArray encode(const QString &text);
// The record of text bytes that are already in the local 8-bit encoding.
INITDATBLK_EXPORT QByteArray encodeBytes(const QByteArray &textBytes);

enum class DecodeResult {
    Ok,        // both arrays read
    Empty,     // no bytes at all: a page inserted but never written
    Truncated, // a count runs past the end of the record
};

// Reads both arrays. Every count is checked against the bytes that remain, so
// a damaged record can neither read out of bounds nor allocate more than its
// own size. Bytes behind the second array are ignored.
INITDATBLK_EXPORT DecodeResult decode(const QByteArray &record, QByteArray *headerArray,
                                      QByteArray *textArray);

} // namespace datapagerecord
