#include "cli/output/sizeoutput.h"

#include "cli/output/jsonwriter.h"
#include "cli/output/mapoutput.h"
#include "cli/output/onelinename.h"

#include <QStringList>

using namespace initdat;

namespace cli {

namespace {

const QString delta = QStringLiteral("\u0394"); // "Δ"

QString largestFreeText(const RegionFigures &region)
{
    if (!region.hasFree)
        return QStringLiteral("none");
    return QStringLiteral("%1..%2 (%3)")
        .arg(byteAddress(region.largestFree.start), byteAddress(region.largestFree.end),
             byteCountText(region.largestFree.length()));
}

// The columns of one line, each padded to its width (negative: left
// aligned), with trailing blanks dropped.
QString row(const QStringList &cells, const QVector<int> &widths)
{
    QString line;
    for (int i = 0; i < cells.size(); ++i) {
        const int width = widths.value(i);
        if (i > 0)
            line += QStringLiteral("  ");
        line += width < 0 ? cells.at(i).leftJustified(-width) : cells.at(i).rightJustified(width);
    }
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line + QLatin1Char('\n');
}

QStringList regionCells(const QString &label, const RegionFigures &region)
{
    return {label, QString::number(region.usedBytes), QString::number(region.size),
            percentText(region.usedBytes, region.size) + QLatin1Char('%'), largestFreeText(region)};
}

QString regionTable(const SizeReport &report)
{
    QStringList header = {QStringLiteral("Region"), QStringLiteral("Used"), QStringLiteral("Size"),
                          QStringLiteral("Used%"), QStringLiteral("Largest free range")};
    QStringList main = regionCells(regionName(report.region), report.region);
    QStringList base;
    if (report.hasBase) {
        header << delta + QStringLiteral(" Used");
        main << signedText(report.usedDelta());
        base = regionCells(QStringLiteral("  base"), report.baseRegion);
    }
    int freeWidth = qMax(header.at(4).size(), main.at(4).size());
    if (report.hasBase)
        freeWidth = qMax(freeWidth, base.at(4).size());
    const QVector<int> widths = {-8, 9, 9, 7, -freeWidth, 7};
    QString text = row(header, widths) + row(main, widths);
    if (report.hasBase)
        text += row(base, widths);
    if (!report.region.knowsVSize) {
        text += QStringLiteral("(a block records its V image, not the PLC's V memory size; Size "
                               "is the image)\n");
    }
    return text;
}

QString pageTable(const SizeReport &report)
{
    QStringList names;
    int nameWidth = 4; // "Page"
    for (const PageFigures &page : report.pages) {
        names << oneLineName(page.name);
        nameWidth = qMax(nameWidth, static_cast<int>(names.last().size()));
    }
    const QVector<int> widths = {-nameWidth, 7, 7, 8, 8, -1};
    QStringList header = {QStringLiteral("Page"), QStringLiteral("Bytes"),
                          QStringLiteral("Values")};
    if (report.hasBase)
        header << delta + QStringLiteral(" Bytes") << delta + QStringLiteral(" Values");
    QString text = row(header, widths);
    for (int i = 0; i < report.pages.size(); ++i) {
        const PageFigures &page = report.pages.at(i);
        QStringList cells = {names.at(i), QString::number(page.bytes),
                             QString::number(page.values)};
        if (report.hasBase) {
            cells << signedText(page.bytes - page.baseBytes)
                  << signedText(page.values - page.baseValues);
            if (page.index < 0)
                cells << QStringLiteral("only in the base");
            else if (page.baseIndex < 0)
                cells << QStringLiteral("new");
        }
        text += row(cells, widths);
    }
    return text;
}

QString limitTable(const SizeReport &report)
{
    QStringList labels;
    int labelWidth = 5; // "Limit"
    for (const LimitResult &limit : report.limits) {
        labels << QStringLiteral("--%1 %2").arg(limit.option, limit.given);
        labelWidth = qMax(labelWidth, static_cast<int>(labels.last().size()));
    }
    const QVector<int> widths = {-labelWidth, 10, 10, -1};
    QString text = row({QStringLiteral("Limit"), QStringLiteral("Allowed"),
                        QStringLiteral("Actual"), QStringLiteral("Result")},
                       widths);
    for (int i = 0; i < report.limits.size(); ++i) {
        const LimitResult &limit = report.limits.at(i);
        const bool growth = limit.option == QLatin1String("max-growth");
        text += row({labels.at(i), QString::number(limit.allowedBytes),
                     growth ? signedText(limit.actualBytes) : QString::number(limit.actualBytes),
                     limit.exceeded ? QStringLiteral("exceeded") : QStringLiteral("ok")},
                    widths);
    }
    return text;
}

void writeRegion(JsonWriter &json, const RegionFigures &region)
{
    json.key("region");
    json.beginObject();
    json.field("name", regionName(region));
    json.field("size", region.size);
    json.key("vSize");
    if (region.knowsVSize)
        json.value(region.size);
    else
        json.nullValue();
    json.field("imageLength", region.imageLength);
    json.field("usedBytes", region.usedBytes);
    json.field("freeBytes", region.freeBytes());
    json.key("percentUsed");
    json.rawNumber(percentText(region.usedBytes, region.size).toLatin1());
    json.field("valueCount", region.valueCount);
    json.key("largestFree");
    if (region.hasFree) {
        json.beginObject(JsonWriter::Compact);
        json.field("start", region.largestFree.start);
        json.field("end", region.largestFree.end);
        json.field("length", region.largestFree.length());
        json.endObject();
    } else {
        json.nullValue();
    }
    json.endObject();
}

void writeIndex(JsonWriter &json, const char *name, int index)
{
    json.key(name);
    if (index >= 0)
        json.value(index);
    else
        json.nullValue();
}

void writePage(JsonWriter &json, const SizeReport &report, const PageFigures &page)
{
    json.beginObject(JsonWriter::Compact);
    json.field("name", page.name);
    writeIndex(json, "index", page.index);
    json.field("bytes", page.bytes);
    json.field("values", page.values);
    json.key("base");
    if (report.hasBase && page.baseIndex >= 0) {
        json.beginObject(JsonWriter::Compact);
        json.field("index", page.baseIndex);
        json.field("bytes", page.baseBytes);
        json.field("values", page.baseValues);
        json.endObject();
    } else {
        json.nullValue();
    }
    json.key("delta");
    if (report.hasBase) {
        json.beginObject(JsonWriter::Compact);
        json.field("bytes", page.bytes - page.baseBytes);
        json.field("values", page.values - page.baseValues);
        json.endObject();
    } else {
        json.nullValue();
    }
    json.endObject();
}

void writeBase(JsonWriter &json, const SizeReport &report)
{
    json.key("base");
    if (!report.hasBase) {
        json.nullValue();
        json.key("delta");
        json.nullValue();
        return;
    }
    json.beginObject();
    json.field("source", report.baseSource);
    json.field("path", report.basePath);
    writeRegion(json, report.baseRegion);
    json.endObject();
    json.key("delta");
    json.beginObject(JsonWriter::Compact);
    json.field("usedBytes", report.usedDelta());
    json.field("size", report.region.size - report.baseRegion.size);
    json.field("valueCount", report.region.valueCount - report.baseRegion.valueCount);
    json.endObject();
}

void writeLimits(JsonWriter &json, const SizeReport &report)
{
    json.key("limits");
    json.beginArray();
    for (const LimitResult &limit : report.limits) {
        json.beginObject(JsonWriter::Compact);
        json.field("option", limit.option);
        json.field("given", limit.given);
        json.field("allowedBytes", limit.allowedBytes);
        json.field("actualBytes", limit.actualBytes);
        json.field("exceeded", limit.exceeded);
        json.endObject();
    }
    json.endArray();
    json.field("exceeded", report.exceeded());
    json.key("reason");
    if (report.exceeded())
        json.value(report.reason());
    else
        json.nullValue();
}

} // namespace

QString signedText(qint64 number)
{
    return number > 0 ? QStringLiteral("+%1").arg(number) : QString::number(number);
}

QByteArray sizeText(const SizeReport &report)
{
    QString text = QStringLiteral("%1: %2\n").arg(report.source, oneLineName(report.path));
    if (report.hasBase) {
        text +=
            QStringLiteral("base: %1 %2\n").arg(report.baseSource, oneLineName(report.basePath));
    }
    text += QLatin1Char('\n') + regionTable(report);
    text += QLatin1Char('\n') + pageTable(report);
    if (!report.limits.isEmpty())
        text += QLatin1Char('\n') + limitTable(report);
    return text.toUtf8();
}

QByteArray sizeJson(const SizeReport &report)
{
    JsonWriter json;
    json.beginObject();
    json.field("source", report.source);
    json.field("path", report.path);
    writeRegion(json, report.region);
    writeBase(json, report);
    json.key("pages");
    json.beginArray();
    for (const PageFigures &page : report.pages)
        writePage(json, report, page);
    json.endArray();
    writeLimits(json, report);
    json.endObject();
    return json.finish();
}

} // namespace cli
