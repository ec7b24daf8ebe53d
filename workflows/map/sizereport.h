// The memory budget of a project, block or exported project: the V region
// with its use, the bytes and values of every page, the change against a
// base, and the limits a build gate sets on them. The text and JSON forms
// read this model (sizeoutput.h).
#pragma once

#include "common/initdatexport.h"

#include "workflows/map/memorymap.h"

#include <QString>
#include <QVector>

namespace initdat {

// One input of the report as the command found it.
struct SizeSide {
    QString path;   // as given
    QString source; // "project", "block" or "export"
    MemoryMap map;
};

// The one region of a PLC's initial data: the V memory, or for a block,
// which records no V memory size, the V image.
struct RegionFigures {
    bool knowsVSize = false; // false for a block
    int size = 0;            // the V memory size, or the image length of a block
    int imageLength = 0;
    int usedBytes = 0;
    int valueCount = 0;
    bool hasFree = false;
    MapRange largestFree;

    int freeBytes() const { return size - usedBytes; }
};

// The figures of one page name. A page of the input and a page of the base
// are the same page when their names are equal (should one side have two
// pages of one name, they are counted together).
struct PageFigures {
    QString name;
    int index = -1; // in the input's page order; -1 for a page only in the base
    int bytes = 0;
    int values = 0;
    int baseIndex = -1; // -1 when the base has no such page (or there is no base)
    int baseBytes = 0;
    int baseValues = 0;
};

// --max-used: a share of the region in hundredths of a percent ("90%",
// "90.5%") or a number of bytes.
struct UsedLimit {
    bool percent = false;
    qint64 amount = 0; // hundredths of a percent, or bytes
    QString given;     // as typed
};

struct SizeLimits {
    bool hasMaxUsed = false;
    UsedLimit maxUsed;
    bool hasMaxGrowth = false;
    qint64 maxGrowth = 0;
    QString maxGrowthGiven;
};

// One limit applied: the most bytes it allows and what was measured.
struct LimitResult {
    QString option; // "max-used" or "max-growth"
    QString given;
    qint64 allowedBytes = 0; // used bytes, or growth in bytes
    qint64 actualBytes = 0;
    bool exceeded = false;
    QString reason; // why it is exceeded, one sentence; empty when it is not
};

struct INITDATBLK_EXPORT SizeReport {
    QString path;
    QString source;
    RegionFigures region;
    bool hasBase = false;
    QString basePath;
    QString baseSource;
    RegionFigures baseRegion;
    QVector<PageFigures> pages; // the input's pages in order, then those only in the base
    QVector<LimitResult> limits;

    int usedDelta() const { return region.usedBytes - baseRegion.usedBytes; }
    bool exceeded() const;
    // The reasons of every exceeded limit joined into one line; empty when
    // no limit is exceeded.
    QString reason() const;
};

// "90%", "12.5%", "99.99%": 0 to 100 with at most two decimals. "4096": a
// byte count. False with a reason for anything else.
[[nodiscard]] INITDATBLK_EXPORT bool parseUsedLimit(const QString &text, UsedLimit *limit,
                                                    QString *error);
// A decimal byte count, 0 to 2^31 - 1.
[[nodiscard]] INITDATBLK_EXPORT bool parseByteCount(const QString &text, qint64 *bytes,
                                                    QString *error);

INITDATBLK_EXPORT RegionFigures regionOf(const MemoryMap &map);
// "V memory", or "V image" for a block.
INITDATBLK_EXPORT QString regionName(const RegionFigures &region);
// `base` may be null. The limits apply to the input; --max-growth needs a
// base and is skipped without one.
INITDATBLK_EXPORT SizeReport buildSizeReport(const SizeSide &input, const SizeSide *base,
                                             const SizeLimits &limits);

} // namespace initdat
