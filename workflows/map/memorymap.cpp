/*
 * Derives the layout figures from a map whose values are already in address order. usedRanges
 * merges the values into runs, freeRanges takes those runs as the gaps' borders, and summarize
 * totals both, so they are called in that order.
 */
#include "workflows/map/memorymap.h"

namespace initdat {

QVector<MapRange> usedRanges(const MemoryMap &map)
{
    QVector<MapRange> ranges;
    for (const MapValue &value : map.values) {
        // A value joins the last range when it is on the same page and line and starts right after
        // its end, for example 10..11 then 12 giving 10..12 with two values. A zero-width value
        // also joins if it starts at or before end + 1.
        const bool joins = !ranges.isEmpty() && ranges.last().page == value.page &&
                           ranges.last().line == value.line &&
                           (value.address == ranges.last().end + 1 ||
                            (value.width == 0 && value.address <= ranges.last().end + 1));
        if (joins) {
            ranges.last().end += value.width;
            ++ranges.last().valueCount;
            continue;
        }
        // A zero-width value that joins nothing is counted in no range's valueCount.
        if (value.width == 0)
            continue; // occupies nothing and starts no range
        MapRange range;
        range.start = value.address;
        range.end = value.address + value.width - 1;
        range.page = value.page;
        range.line = value.line;
        range.valueCount = 1;
        ranges.append(range);
    }
    return ranges;
}

QVector<MapRange> freeRanges(const MemoryMap &map, const QVector<MapRange> &used)
{
    QVector<MapRange> ranges;
    int next = 0;
    auto addFree = [&ranges](int start, int end) {
        if (end < start)
            return;
        MapRange range;
        range.start = start;
        range.end = end;
        ranges.append(range);
    };
    // This relies on ascending, non-overlapping ranges. With extent 20 and used 10..12, the free
    // ranges are 0..9 and 13..19.
    for (const MapRange &range : used) {
        addFree(next, range.start - 1);
        next = range.end + 1;
    }
    addFree(next, map.extent() - 1);
    return ranges;
}

MapSummary summarize(const MemoryMap &map, const QVector<MapRange> &used,
                     const QVector<MapRange> &free)
{
    MapSummary summary;
    summary.extent = map.extent();
    summary.valueCount = map.values.size();
    for (const MapRange &range : used)
        summary.usedBytes += range.length();
    for (const MapRange &range : free) {
        // The strict comparison keeps the first of several equally long free ranges.
        if (!summary.hasFree || range.length() > summary.largestFree.length()) {
            summary.largestFree = range;
            summary.hasFree = true;
        }
    }
    return summary;
}

QString percentText(int used, int extent)
{
    if (extent <= 0)
        return QStringLiteral("0.00");
    return QString::number(100.0 * used / extent, 'f', 2);
}

QString byteAddress(int address)
{
    return QStringLiteral("VB%1").arg(address);
}

} // namespace initdat
