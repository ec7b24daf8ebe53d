// The V memory map of a project or a block: every placed value with its page,
// its line and its text, and what follows from them: the used ranges (bytes
// of one line of one page, back to back), the free ranges between them and
// the usage summary. The map, diff and HTML outputs all read this model.
#pragma once

#include "common/initdatexport.h"

#include <QString>
#include <QVector>

namespace initdat {

struct MapPage {
    QString name;
    bool passwordEnabled = false;
};

struct MapValue {
    int address = 0; // V offset of the value's first byte
    int width = 0;   // bytes it occupies (0 for an empty single-quoted string)
    int page = 0;    // position in MemoryMap::pages
    int line = 0;    // 1-based line of the page text
    int tag = 0;     // value type tag; 0 for a byte that no value of a block covers
    bool continuation = false;
    QString text; // the value as a decompile writes it ("16#1234", "'AB'")
};

struct MemoryMap {
    bool fromBlock = false;
    // V memory size of the project's PLC; 0 for a block, which does not
    // record it.
    int vSize = 0;
    int imageLength = 0;      // bytes from VB0 to the highest assigned byte
    QVector<MapPage> pages;   // in page order
    QVector<MapValue> values; // in ascending address order

    // The extent the map covers: the V memory, or the image for a block.
    int extent() const { return vSize > 0 ? vSize : imageLength; }
};

// A run of bytes, both ends included. Free ranges have page -1.
struct MapRange {
    int start = 0;
    int end = 0;
    int page = -1;
    int line = 0;
    int valueCount = 0;

    int length() const { return end - start + 1; }
};

struct MapSummary {
    int usedBytes = 0;
    int extent = 0;
    int valueCount = 0;
    bool hasFree = false;
    MapRange largestFree;
};

// Consecutive bytes of one line of one page form one used range. Values that
// occupy no byte count towards the range of their line, or to none.
INITDATBLK_EXPORT QVector<MapRange> usedRanges(const MemoryMap &map);
// The bytes of 0 .. extent - 1 that no used range covers.
INITDATBLK_EXPORT QVector<MapRange> freeRanges(const MemoryMap &map, const QVector<MapRange> &used);
INITDATBLK_EXPORT MapSummary summarize(const MemoryMap &map, const QVector<MapRange> &used,
                                       const QVector<MapRange> &free);
// "12.34": the share of used bytes in percent, two decimals.
INITDATBLK_EXPORT QString percentText(int used, int extent);
// "VB" and the decimal offset.
INITDATBLK_EXPORT QString byteAddress(int address);

} // namespace initdat
