// Byte layout of the compiled block: the one place that fixes offsets,
// constants, byte orders and the value type tags. The block writer and the
// block reader both follow it.
//
//   offset 0    8 bytes   fixed bytes 70 70 00 00 12 0A 00 01
//   offset 8    4 bytes   block length, big-endian (= 36 + N + section length)
//   offset 12  16 bytes   time stamp area
//   offset 28   4 bytes   section length S + 3, big-endian (0: legacy block)
//   offset 32   4 bytes   V image length N, big-endian
//   offset 36   N bytes   V image
//   36 + N      1 byte    section marker 02
//   37 + N      2 bytes   uncompressed page section length, low 16 bits, little-endian
//   39 + N      S bytes   page section as a zlib stream
//
// Page section (uncompressed): page count (1 byte); per page: name length (1),
// name, password (4), password flag (1), page index (2, big-endian); value
// count (4, little-endian); descriptor stream: per value, gap bytes 00, then
// tag, continuation flag, page index (1 byte each) and, for the string tags
// 28 to 31 only, the string length (1).
#pragma once

#include <QtGlobal>

namespace blockformat {

constexpr int headerSize = 36;
constexpr int fixedBytesSize = 8;
constexpr int blockLengthOffset = 8;
constexpr int stampOffset = 12;
constexpr int stampSize = 16;
constexpr int sectionLengthOffset = 28;
constexpr int imageLengthOffset = 32;
constexpr int imageOffset = headerSize;

// Behind the image: marker byte and the 16-bit size hint.
constexpr uchar sectionMarker = 0x02;
constexpr int sectionPrefixSize = 3;

// The header every block starts from; offsets 8, 12.., 28 and 32 are then
// overwritten.
constexpr uchar headerTemplate[headerSize] = {
    0x70, 0x70, 0x00, 0x00, 0x12, 0x0A, 0x00, 0x01,                         // fixed bytes
    0x00, 0x00, 0x01, 0x4C,                                                 // block length
    0x00, 0x00, 0x00, 0x00, 0x04, 0x7C, 0x89, 0xB8,                         // time stamp area
    0x1D, 0xF3, 0x03, 0x58, 0xB3, 0xA3, 0x1D, 0xF3, 0x00, 0x00, 0x00, 0x00, // section length
    0x00, 0x00, 0x01, 0x28,                                                 // image length
};

// Page table entry: name length, name, password, password flag, page index.
constexpr int pagePasswordSize = 4;
constexpr int pageEntryFixedSize = 1 + pagePasswordSize + 1 + 2;
constexpr uchar passwordEnabledFlag = 2;
constexpr int valueCountSize = 4;

// Descriptor sizes: tag, continuation, page index [, string length].
constexpr int descriptorSize = 3;
constexpr int stringDescriptorSize = 4;
constexpr uchar gapByte = 0x00;
constexpr uchar continuationFlag = 1;

// Page of a block without page section (section length 0).
constexpr char legacyPageName[] = "USER0";

// Limits of what a valid project can produce.
constexpr int maxPages = 128;
constexpr int maxVImageSize = 65536;
constexpr int maxPageNameLength = 255;
constexpr int maxStringLength = 255;

// Value type tags: width and literal form of one value.
enum TypeTag : uchar {
    TagByteBinary = 1,
    TagByteHex = 2,
    TagByteUnsigned = 3,
    TagByteSigned = 4,
    TagWordBinary = 9,
    TagWordHex = 10,
    TagWordUnsigned = 11,
    TagWordSigned = 12,
    TagDWordBinary = 19,
    TagDWordHex = 20,
    TagDWordUnsigned = 21,
    TagDWordSigned = 22,
    TagReal = 23,
    TagByteString = 28, // "..." at VB: length byte n, then n bytes
    TagByteChars = 29,  // '...' at VB: n bytes
    TagWordChars = 30,  // '..' at VW: 2 bytes
    TagDWordChars = 31, // '....' at VD: 4 bytes
};

constexpr bool isValidTag(uchar tag)
{
    return (tag >= 1 && tag <= 4) || (tag >= 9 && tag <= 12) || (tag >= 19 && tag <= 23) ||
           (tag >= 28 && tag <= 31);
}

// True for the tags whose descriptor carries a string length byte.
constexpr bool tagHasStringLength(uchar tag)
{
    return tag >= TagByteString && tag <= TagDWordChars;
}

// Bytes a value of `tag` occupies in the V image; `stringLength` matters for
// tags 28 (1 + n) and 29 (n). 0 for an invalid tag.
constexpr int tagWidth(uchar tag, uchar stringLength)
{
    if (tag >= 1 && tag <= 4)
        return 1;
    if (tag >= 9 && tag <= 12)
        return 2;
    if (tag >= 19 && tag <= 23)
        return 4;
    switch (tag) {
    case TagByteString:
        return 1 + stringLength;
    case TagByteChars:
        return stringLength;
    case TagWordChars:
        return 2;
    case TagDWordChars:
        return 4;
    default:
        return 0;
    }
}

} // namespace blockformat
