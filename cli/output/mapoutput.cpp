/*
 * Renders the memory map through a Printer. renderMap computes the used ranges, free ranges and
 * summary once, then writes the fields, the pages, a range table for text only and the used, free
 * and values arrays for JSON only. A range's or value's page is an index into map.pages, and a
 * negative page in a range marks it as free. reportMapFailure prints a failed map's compiler
 * messages and reason on standard error.
 */
#include "cli/output/mapoutput.h"

#include "cli/platform/cliio.h"

#include <cstdio>

using namespace initdat;

namespace cli {

namespace {

QString sourceName(const MemoryMap &map)
{
    // The word is used both as the JSON "source" value and as the text label of the path.
    return map.fromBlock ? QStringLiteral("block") : QStringLiteral("project");
}

QString summaryText(const MemoryMap &map, const MapSummary &summary)
{
    QString text = QStringLiteral("%1 of %2 bytes (%3%), %4 values")
                       .arg(summary.usedBytes)
                       .arg(summary.extent)
                       .arg(percentText(summary.usedBytes, summary.extent))
                       .arg(summary.valueCount);
    // The suffix appears only in the summary text of a map read from a block.
    if (map.fromBlock)
        text += QStringLiteral(" (a block records its image, not the PLC's V memory size)");
    return text;
}

QString largestFreeText(const MapSummary &summary)
{
    // With no free range the text says "none", and renderMap writes largestFree as null.
    if (!summary.hasFree)
        return QStringLiteral("none");
    return QStringLiteral("%1..%2 (%3)")
        .arg(byteAddress(summary.largestFree.start), byteAddress(summary.largestFree.end),
             byteCountText(summary.largestFree.length()));
}

int nameWidth(const MemoryMap &map)
{
    // The Page column is at least six wide so that "(free)" fits, and a longer page name widens
    // it: a 10-character name gives 10.
    int width = 6; // "(free)"
    for (const MapPage &page : map.pages)
        width = qMax(width, static_cast<int>(page.name.size()));
    return width;
}

// Used and free ranges merged in address order.
QVector<MapRange> allRanges(const QVector<MapRange> &used, const QVector<MapRange> &free)
{
    QVector<MapRange> all;
    all.reserve(used.size() + free.size());
    int u = 0;
    int f = 0;
    // Each step takes the lower start of the two list heads, so the result is in address order
    // when each input list is. On equal starts the free range goes first.
    while (u < used.size() || f < free.size()) {
        // Once free is used up, used ranges are taken; before that, a used range is taken only
        // when its start is strictly lower.
        if (f >= free.size() || (u < used.size() && used.at(u).start < free.at(f).start))
            all.append(used.at(u++));
        else
            all.append(free.at(f++));
    }
    return all;
}

// The text form's table of used and free ranges in address order; JSON
// lists them apart.
void printRangeTable(Printer &p, const MemoryMap &map, const QVector<MapRange> &used,
                     const QVector<MapRange> &free)
{
    enum { Start, End, Bytes, Page, Line, Values };
    const QString blank = QStringLiteral(" ");
    TableLayout table;
    table.columns = {{QStringLiteral("Start"), 8, TableColumn::Left, false, QString()},
                     {QStringLiteral("End"), 8, TableColumn::Left, false, blank},
                     {QStringLiteral("Bytes"), 6, TableColumn::Right, false, blank},
                     {QStringLiteral("Page"), nameWidth(map)},
                     {QStringLiteral("Line"), 5, TableColumn::Right, false, blank},
                     {QStringLiteral("Values"), 6, TableColumn::Right, false, blank}};
    table.trimTrailingBlanks = true;
    // Without a key the JSON form writes none of these rows; JSON gets the ranges as the separate
    // used and free arrays.
    p.beginTable(nullptr, table);
    for (const MapRange &range : allRanges(used, free)) {
        p.beginRow();
        p.textCell(Start, byteAddress(range.start));
        p.textCell(End, byteAddress(range.end));
        p.textCell(Bytes, QString::number(range.length()));
        // A free range fills only its first three cells plus the "(free)" page, and the layout
        // trims the blanks that would trail it.
        if (range.page < 0) {
            p.textCell(Page, QStringLiteral("(free)"));
        } else {
            p.textCell(Page, map.pages.at(range.page).name);
            p.textCell(Line, QString::number(range.line));
            p.textCell(Values, QString::number(range.valueCount));
        }
        p.endRow();
    }
    p.endTable();
}

void printRange(Printer &p, const char *key, const MemoryMap &map, const MapRange &range)
{
    // Compact, so each range is one JSON line; a free range leaves out page, line and valueCount.
    p.beginObject(key, Printer::Compact);
    p.field("start", range.start);
    p.field("end", range.end);
    p.field("length", range.length());
    if (range.page >= 0) {
        p.field("page", map.pages.at(range.page).name);
        p.field("line", range.line);
        p.field("valueCount", range.valueCount);
    }
    p.endObject();
}

void printRanges(Printer &p, const char *key, const MemoryMap &map, const QVector<MapRange> &ranges)
{
    p.beginArray(key);
    for (const MapRange &range : ranges)
        printRange(p, nullptr, map, range);
    p.endArray();
}

void printPages(Printer &p, const QVector<MapPage> &pages)
{
    p.textField(QStringLiteral("Pages"), QString::number(pages.size()));
    p.beginArray("pages");
    for (int i = 0; i < pages.size(); ++i) {
        const MapPage &page = pages.at(i);
        p.beginObject(nullptr, Printer::Compact);
        p.field("index", i);
        p.field("name", page.name);
        p.field("passwordEnabled", page.passwordEnabled);
        // For example "  Main (password off)".
        p.textLine(QStringLiteral("  %1 (password %2)")
                       .arg(page.name,
                            page.passwordEnabled ? QStringLiteral("on") : QStringLiteral("off")));
        p.endObject();
    }
    p.endArray();
}

void printValues(Printer &p, const MemoryMap &map)
{
    p.beginArray("values");
    for (const MapValue &value : map.values) {
        p.beginObject(nullptr, Printer::Compact);
        p.field("address", value.address);
        p.field("width", value.width);
        // value.page indexes map.pages, like a used range's page.
        p.field("page", map.pages.at(value.page).name);
        p.field("line", value.line);
        p.field("tag", value.tag);
        p.field("text", value.text);
        p.endObject();
    }
    p.endArray();
}

} // namespace

QString byteCountText(int count)
{
    // Only exactly 1 is singular; 0 gives "0 bytes".
    return count == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(count);
}

void renderMap(Printer &p, const MemoryMap &map, const QString &path)
{
    // The free ranges are derived from the used ones, and the summary from both, so these three
    // steps must run in this order.
    const QVector<MapRange> used = usedRanges(map);
    const QVector<MapRange> free = freeRanges(map, used);
    const MapSummary summary = summarize(map, used, free);
    p.beginObject();
    p.field("source", sourceName(map));
    p.field("path", path, sourceName(map));
    // A vSize of 0 or less is written as null.
    p.field("vSize", map.vSize > 0 ? FieldValue(map.vSize) : FieldValue());
    p.field("imageLength", map.imageLength);
    p.field("extent", summary.extent);
    p.field("usedBytes", summary.usedBytes);
    // percentText is already in JSON number form, so it is written raw rather than quoted.
    p.field("percentUsed",
            FieldValue::rawNumber(percentText(summary.usedBytes, summary.extent).toLatin1()));
    p.field("valueCount", summary.valueCount);
    p.textField(map.fromBlock ? QStringLiteral("V image used") : QStringLiteral("V memory used"),
                summaryText(map, summary));
    p.textField(QStringLiteral("Largest free range"), largestFreeText(summary));
    if (summary.hasFree)
        printRange(p, "largestFree", map, summary.largestFree);
    else
        p.field("largestFree", FieldValue());
    printPages(p, map.pages);
    // An empty text line separates the page list from the range table.
    p.textLine(QString());
    printRangeTable(p, map, used, free);
    printRanges(p, "used", map, used);
    printRanges(p, "free", map, free);
    printValues(p, map);
    p.endObject();
}

int reportMapFailure(const initdat::MapFailure &failure, int exitCode)
{
    // A project that does not compile: its messages as a compile prints
    // them, one per line; the reason of a fault follows.
    QString text;
    for (const QString &message : failure.messages)
        text += message + QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    // Flushed so the messages are written out before fail reports the reason.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    if (!failure.reason.isEmpty())
        fail(failure.reason);
    return exitCode;
}

} // namespace cli
