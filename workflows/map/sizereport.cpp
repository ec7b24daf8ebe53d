/*
 * Turns memory maps into a size report and checks it against limits parsed from option text. Byte
 * counts and percentage shares are parsed first, with a share kept in hundredths of a percent.
 * buildSizeReport then computes each side's region figures from the used ranges, free ranges and
 * summary of its map. It also builds per-page figures grouped by page name and, when a base is
 * given, merges the base's pages by name. Each requested limit gives one LimitResult, and exceeded
 * and reason read only those results.
 */
#include "workflows/map/sizereport.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace initdat {

namespace {

// The limit is int's maximum, so every accepted count fits the int byte fields of the region
// figures.
constexpr qint64 maxByteCount = std::numeric_limits<int>::max();

// Bytes and values of every page name of the map, in the order in which the
// names first appear.
QVector<PageFigures> pagesOf(const MemoryMap &map)
{
    QVector<PageFigures> pages;
    // Pages sharing a name share one row. The row's index is the first position of that name, and
    // rowOfPage maps every page position to its row.
    QVector<int> rowOfPage(map.pages.size());
    QHash<QString, int> rowOfName;
    for (int i = 0; i < map.pages.size(); ++i) {
        const QString &name = map.pages.at(i).name;
        if (!rowOfName.contains(name)) {
            rowOfName.insert(name, pages.size());
            PageFigures row;
            row.name = name;
            row.index = i;
            pages.append(row);
        }
        rowOfPage[i] = rowOfName.value(name);
    }
    // Only used ranges are summed here, so a page's bytes are those of the runs of its lines.
    // Zero-width values still count in values.
    for (const MapRange &range : usedRanges(map))
        pages[rowOfPage.at(range.page)].bytes += range.length();
    for (const MapValue &value : map.values)
        ++pages[rowOfPage.at(value.page)].values;
    return pages;
}

// The input's pages with the base's figures beside them, then the pages
// that only the base has.
QVector<PageFigures> mergePages(QVector<PageFigures> pages, const QVector<PageFigures> &base)
{
    QHash<QString, int> rowOfName;
    for (int i = 0; i < pages.size(); ++i)
        rowOfName.insert(pages.at(i).name, i);
    // Input rows keep their order and gain the base's figures by name. A base-only page is
    // appended with only its base fields set.
    for (const PageFigures &old : base) {
        const auto it = rowOfName.constFind(old.name);
        if (it == rowOfName.constEnd()) {
            PageFigures gone;
            gone.name = old.name;
            gone.baseIndex = old.index;
            gone.baseBytes = old.bytes;
            gone.baseValues = old.values;
            pages.append(gone);
            continue;
        }
        PageFigures &row = pages[it.value()];
        row.baseIndex = old.index;
        row.baseBytes = old.bytes;
        row.baseValues = old.values;
    }
    return pages;
}

LimitResult usedLimitResult(const RegionFigures &region, const UsedLimit &limit)
{
    LimitResult result;
    result.option = QStringLiteral("max-used");
    result.given = limit.given;
    // used * 10000 > amount * size exactly when used exceeds the floor of
    // amount * size / 10000: the gate compares bytes, never rounded
    // percentages.
    result.allowedBytes = limit.percent ? limit.amount * region.size / 10000 : limit.amount;
    result.actualBytes = region.usedBytes;
    result.exceeded = result.actualBytes > result.allowedBytes;
    if (!result.exceeded)
        return result;
    result.reason = QStringLiteral("%1 used %2 of %3 bytes (%4%), more than --max-used %5")
                        .arg(regionName(region))
                        .arg(region.usedBytes)
                        .arg(region.size)
                        .arg(percentText(region.usedBytes, region.size), limit.given);
    if (limit.percent)
        result.reason += QStringLiteral(" allows (%1 bytes)").arg(result.allowedBytes);
    return result;
}

LimitResult growthLimitResult(const SizeReport &report, const SizeLimits &limits)
{
    LimitResult result;
    result.option = QStringLiteral("max-growth");
    result.given = limits.maxGrowthGiven;
    result.allowedBytes = limits.maxGrowth;
    // The actual growth is the report's usedDelta, compared in bytes against the limit.
    result.actualBytes = report.usedDelta();
    result.exceeded = result.actualBytes > result.allowedBytes;
    if (!result.exceeded)
        return result;
    result.reason = QStringLiteral("%1 used grew by %2 bytes against the base (%3 -> %4 bytes), "
                                   "more than --max-growth %5")
                        .arg(regionName(report.region))
                        .arg(result.actualBytes)
                        .arg(report.baseRegion.usedBytes)
                        .arg(report.region.usedBytes)
                        .arg(limits.maxGrowthGiven);
    return result;
}

} // namespace

bool parseByteCount(const QString &text, qint64 *bytes, QString *error)
{
    // The ten-digit cap keeps toLongLong from overflowing. A value such as 4294967295 still passes
    // the pattern and is refused by the check against maxByteCount. An empty string fails the
    // pattern.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    bool ok = digits.match(text).hasMatch();
    const qint64 value = ok ? text.toLongLong(&ok) : 0;
    if (!ok || value > maxByteCount) {
        *error = QStringLiteral("'%1' is not a byte count (a decimal number from 0 to %2)")
                     .arg(text)
                     .arg(maxByteCount);
        return false;
    }
    *bytes = value;
    return true;
}

bool parseUsedLimit(const QString &text, UsedLimit *limit, QString *error)
{
    // The given text is kept even when parsing fails.
    limit->given = text;
    if (!text.endsWith(QLatin1Char('%'))) {
        limit->percent = false;
        return parseByteCount(text, &limit->amount, error);
    }
    static const QRegularExpression share(QStringLiteral("^([0-9]{1,3})(?:\\.([0-9]{1,2}))?%$"));
    const QRegularExpressionMatch match = share.match(text);
    // The decimals are padded to two digits, so "87.5%" gives 87 * 100 + 50 = 8750 and "90%" gives
    // 9000. A text that does not match gives -1.
    const qint64 hundredths =
        match.hasMatch() ? match.captured(1).toLongLong() * 100 +
                               match.captured(2).leftJustified(2, QLatin1Char('0')).toLongLong()
                         : -1;
    // 100% (10000) is the largest share accepted, so "101%" is refused.
    if (hundredths < 0 || hundredths > 10000) {
        *error = QStringLiteral("'%1' is not a share of the memory (0% to 100%, at most two "
                                "decimals, such as 90% or 87.5%)")
                     .arg(text);
        return false;
    }
    limit->percent = true;
    limit->amount = hundredths;
    return true;
}

QString regionName(const RegionFigures &region)
{
    return region.knowsVSize ? QStringLiteral("V memory") : QStringLiteral("V image");
}

RegionFigures regionOf(const MemoryMap &map)
{
    const QVector<MapRange> used = usedRanges(map);
    const MapSummary summary = summarize(map, used, freeRanges(map, used));
    RegionFigures region;
    // A block never knows the V memory size, so its size is the image length taken from the map's
    // extent.
    region.knowsVSize = !map.fromBlock && map.vSize > 0;
    region.size = summary.extent;
    region.imageLength = map.imageLength;
    region.usedBytes = summary.usedBytes;
    region.valueCount = summary.valueCount;
    region.hasFree = summary.hasFree;
    region.largestFree = summary.largestFree;
    return region;
}

SizeReport buildSizeReport(const SizeSide &input, const SizeSide *base, const SizeLimits &limits)
{
    SizeReport report;
    report.path = input.path;
    report.source = input.source;
    report.region = regionOf(input.map);
    report.pages = pagesOf(input.map);
    if (base) {
        report.hasBase = true;
        report.basePath = base->path;
        report.baseSource = base->source;
        report.baseRegion = regionOf(base->map);
        report.pages = mergePages(report.pages, pagesOf(base->map));
    }
    // Limits are appended in a fixed order, first max-used and then max-growth, which is also the
    // order of the joined reason.
    if (limits.hasMaxUsed)
        report.limits.append(usedLimitResult(report.region, limits.maxUsed));
    // Without a base, a max-growth limit gives no result at all.
    if (limits.hasMaxGrowth && base)
        report.limits.append(growthLimitResult(report, limits));
    return report;
}

bool SizeReport::exceeded() const
{
    for (const LimitResult &limit : limits) {
        if (limit.exceeded)
            return true;
    }
    return false;
}

QString SizeReport::reason() const
{
    QStringList reasons;
    for (const LimitResult &limit : limits) {
        if (limit.exceeded)
            reasons.append(limit.reason);
    }
    // The result is empty when no limit was exceeded.
    return reasons.join(QLatin1String("; "));
}

} // namespace initdat
