#include "cli/output/mapoutput.h"

#include "cli/output/jsonwriter.h"
#include "cli/platform/cliio.h"

using namespace initdat;

namespace cli {

namespace {

QString sourceName(const MemoryMap &map)
{
    return map.fromBlock ? QStringLiteral("block") : QStringLiteral("project");
}

QString summaryLine(const MemoryMap &map, const MapSummary &summary)
{
    const QString what =
        map.fromBlock ? QStringLiteral("V image used") : QStringLiteral("V memory used");
    QString line = QStringLiteral("%1: %2 of %3 bytes (%4%), %5 values")
                       .arg(what)
                       .arg(summary.usedBytes)
                       .arg(summary.extent)
                       .arg(percentText(summary.usedBytes, summary.extent))
                       .arg(summary.valueCount);
    if (map.fromBlock)
        line += QStringLiteral(" (a block records its image, not the PLC's V memory size)");
    return line;
}

QString largestFreeLine(const MapSummary &summary)
{
    if (!summary.hasFree)
        return QStringLiteral("Largest free range: none");
    return QStringLiteral("Largest free range: %1..%2 (%3)")
        .arg(byteAddress(summary.largestFree.start), byteAddress(summary.largestFree.end),
             byteCountText(summary.largestFree.length()));
}

int nameWidth(const MemoryMap &map)
{
    int width = 6; // "(free)"
    for (const MapPage &page : map.pages)
        width = qMax(width, static_cast<int>(page.name.size()));
    return width;
}

QString rangeLine(const MemoryMap &map, const MapRange &range, int width)
{
    const QString start = byteAddress(range.start).leftJustified(8);
    const QString end = byteAddress(range.end).leftJustified(8);
    const QString bytes = QString::number(range.length()).rightJustified(6);
    if (range.page < 0)
        return QStringLiteral("%1 %2 %3  (free)").arg(start, end, bytes);
    return QStringLiteral("%1 %2 %3  %4 %5 %6")
        .arg(start, end, bytes, map.pages.at(range.page).name.leftJustified(width),
             QString::number(range.line).rightJustified(5),
             QString::number(range.valueCount).rightJustified(6));
}

// Used and free ranges merged in address order.
QVector<MapRange> allRanges(const QVector<MapRange> &used, const QVector<MapRange> &free)
{
    QVector<MapRange> all;
    all.reserve(used.size() + free.size());
    int u = 0;
    int f = 0;
    while (u < used.size() || f < free.size()) {
        if (f >= free.size() || (u < used.size() && used.at(u).start < free.at(f).start))
            all.append(used.at(u++));
        else
            all.append(free.at(f++));
    }
    return all;
}

void writeRange(JsonWriter &json, const MemoryMap &map, const MapRange &range)
{
    json.beginObject(JsonWriter::Compact);
    json.field("start", range.start);
    json.field("end", range.end);
    json.field("length", range.length());
    if (range.page >= 0) {
        json.field("page", map.pages.at(range.page).name);
        json.field("line", range.line);
        json.field("valueCount", range.valueCount);
    }
    json.endObject();
}

} // namespace

QString byteCountText(int count)
{
    return count == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(count);
}

QByteArray mapText(const MemoryMap &map, const QString &path)
{
    const QVector<MapRange> used = usedRanges(map);
    const QVector<MapRange> free = freeRanges(map, used);
    const MapSummary summary = summarize(map, used, free);
    QString text;
    text += QStringLiteral("%1: %2\n").arg(sourceName(map), path);
    text += summaryLine(map, summary) + QLatin1Char('\n');
    text += largestFreeLine(summary) + QLatin1Char('\n');
    text += QStringLiteral("Pages: %1\n").arg(map.pages.size());
    for (const MapPage &page : map.pages) {
        text += QStringLiteral("  %1 (password %2)\n")
                    .arg(page.name,
                         page.passwordEnabled ? QStringLiteral("on") : QStringLiteral("off"));
    }
    const int width = nameWidth(map);
    text += QLatin1Char('\n');
    text +=
        QStringLiteral("%1 %2 %3  %4 %5 %6\n")
            .arg(QStringLiteral("Start").leftJustified(8), QStringLiteral("End").leftJustified(8),
                 QStringLiteral("Bytes").rightJustified(6),
                 QStringLiteral("Page").leftJustified(width),
                 QStringLiteral("Line").rightJustified(5),
                 QStringLiteral("Values").rightJustified(6));
    for (const MapRange &range : allRanges(used, free))
        text += rangeLine(map, range, width).trimmed() + QLatin1Char('\n');
    return text.toUtf8();
}

void writePagesJson(JsonWriter &json, const QVector<MapPage> &pages)
{
    json.key("pages");
    json.beginArray();
    for (int i = 0; i < pages.size(); ++i) {
        json.beginObject(JsonWriter::Compact);
        json.field("index", i);
        json.field("name", pages.at(i).name);
        json.field("passwordEnabled", pages.at(i).passwordEnabled);
        json.endObject();
    }
    json.endArray();
}

QByteArray mapJson(const MemoryMap &map, const QString &path)
{
    const QVector<MapRange> used = usedRanges(map);
    const QVector<MapRange> free = freeRanges(map, used);
    const MapSummary summary = summarize(map, used, free);
    JsonWriter json;
    json.beginObject();
    json.field("source", sourceName(map));
    json.field("path", path);
    json.key("vSize");
    if (map.vSize > 0)
        json.value(map.vSize);
    else
        json.nullValue();
    json.field("imageLength", map.imageLength);
    json.field("extent", summary.extent);
    json.field("usedBytes", summary.usedBytes);
    json.key("percentUsed");
    json.rawNumber(percentText(summary.usedBytes, summary.extent).toLatin1());
    json.field("valueCount", summary.valueCount);
    json.key("largestFree");
    if (summary.hasFree)
        writeRange(json, map, summary.largestFree);
    else
        json.nullValue();
    writePagesJson(json, map.pages);
    json.key("used");
    json.beginArray();
    for (const MapRange &range : used)
        writeRange(json, map, range);
    json.endArray();
    json.key("free");
    json.beginArray();
    for (const MapRange &range : free)
        writeRange(json, map, range);
    json.endArray();
    json.key("values");
    json.beginArray();
    for (const MapValue &value : map.values) {
        json.beginObject(JsonWriter::Compact);
        json.field("address", value.address);
        json.field("width", value.width);
        json.field("page", map.pages.at(value.page).name);
        json.field("line", value.line);
        json.field("tag", value.tag);
        json.field("text", value.text);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.finish();
}

int reportMapFailure(const initdat::MapFailure &failure, int exitCode)
{
    // A project that does not compile: its messages as a compile prints
    // them, one per line; the reason of a fault follows.
    QString text;
    for (const QString &message : failure.messages)
        text += message + QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    if (!failure.reason.isEmpty())
        fail(failure.reason);
    return exitCode;
}

} // namespace cli
