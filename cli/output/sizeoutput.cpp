/*
 * Renders a SizeReport through one Printer, so the text and JSON forms come from the same calls.
 * renderSize writes the source and path, then the region table, which is text only (no key, cells
 * given by textCell), followed by the region, base and delta as JSON-only objects; then the page
 * table and the limits table, which feed both forms, each row a JSON object of its keyed cells and
 * unlabeled fields. Blank textLine calls separate the sections of the text, and JSON members come
 * in the order of the calls.
 */
#include "cli/output/sizeoutput.h"

#include "cli/output/mapoutput.h"
#include "cli/output/onelinename.h"

using namespace initdat;

namespace cli {

namespace {

const QString delta = QStringLiteral("\u0394"); // "Δ"

// "none" without a free range; otherwise start..end and the length, as byteAddress and
// byteCountText write them.
QString largestFreeText(const RegionFigures &region)
{
    if (!region.hasFree)
        return QStringLiteral("none");
    return QStringLiteral("%1..%2 (%3)")
        .arg(byteAddress(region.largestFree.start), byteAddress(region.largestFree.end),
             byteCountText(region.largestFree.length()));
}

// The first column of each table starts the line; the others follow two
// blanks apart.
TableColumn firstColumn(const QString &header, int width, bool fit)
{
    // An empty gap starts the line at the first column instead of two blanks in.
    return {header, width, TableColumn::Left, fit, QString()};
}

TableColumn numberColumn(const QString &header, int width)
{
    // Right aligned, with the default two-blank gap and a fixed width, since fit stays false.
    return {header, width, TableColumn::Right};
}

// A row of the region table; `change` fills the last column when given.
void printRegionRow(Printer &p, const QString &label, const RegionFigures &region,
                    const QString &change = QString())
{
    p.beginRow();
    p.textCell(0, label);
    p.textCell(1, QString::number(region.usedBytes));
    p.textCell(2, QString::number(region.size));
    p.textCell(3, percentText(region.usedBytes, region.size) + QLatin1Char('%'));
    p.textCell(4, largestFreeText(region));
    // A null change leaves column 5 out, so the base row ends after the free range and its
    // trailing blanks are trimmed.
    if (!change.isNull())
        p.textCell(5, change);
    p.endRow();
}

// The text form's table of the region (and the base's); JSON has the
// figures as objects.
void printRegionTable(Printer &p, const SizeReport &report)
{
    TableLayout table;
    table.columns = {firstColumn(QStringLiteral("Region"), 8, false),
                     numberColumn(QStringLiteral("Used"), 9),
                     numberColumn(QStringLiteral("Size"), 9),
                     numberColumn(QStringLiteral("Used%"), 7),
                     {QStringLiteral("Largest free range"), 0, TableColumn::Left, true}};
    // The fifth column fits its widest cell; with a base a sixth column shows the change of used
    // bytes, filled on the region row only.
    if (report.hasBase)
        table.columns.append(numberColumn(delta + QStringLiteral(" Used"), 7));
    table.trimTrailingBlanks = true;
    p.beginTable(nullptr, table);
    if (report.hasBase) {
        printRegionRow(p, regionName(report.region), report.region, signedText(report.usedDelta()));
        printRegionRow(p, QStringLiteral("  base"), report.baseRegion);
    } else {
        printRegionRow(p, regionName(report.region), report.region);
    }
    p.endTable();
    if (!report.region.knowsVSize) {
        p.textLine(QStringLiteral("(a block records its V image, not the PLC's V memory size; "
                                  "Size is the image)"));
    }
}

void printRegion(Printer &p, const RegionFigures &region)
{
    p.beginObject("region");
    p.field("name", regionName(region));
    p.field("size", region.size);
    // vSize is null when the block gives no V memory size, while size is written either way.
    p.field("vSize", region.knowsVSize ? FieldValue(region.size) : FieldValue());
    p.field("imageLength", region.imageLength);
    p.field("usedBytes", region.usedBytes);
    p.field("freeBytes", region.freeBytes());
    // percentText's text goes unquoted into JSON, so it has to be in JSON number form, such as
    // "12.50".
    p.field("percentUsed",
            FieldValue::rawNumber(percentText(region.usedBytes, region.size).toLatin1()));
    p.field("valueCount", region.valueCount);
    if (region.hasFree) {
        p.beginObject("largestFree", Printer::Compact);
        p.field("start", region.largestFree.start);
        p.field("end", region.largestFree.end);
        p.field("length", region.largestFree.length());
        p.endObject();
    } else {
        // Without a free range the member is null rather than left out, so a reader always finds
        // it; printBase does the same for base and delta.
        p.field("largestFree", FieldValue());
    }
    p.endObject();
}

void printBase(Printer &p, const SizeReport &report)
{
    if (!report.hasBase) {
        p.field("base", FieldValue());
        p.field("delta", FieldValue());
        return;
    }
    p.beginObject("base");
    p.field("source", report.baseSource);
    p.field("path", report.basePath);
    printRegion(p, report.baseRegion);
    p.endObject();
    p.beginObject("delta", Printer::Compact);
    p.field("usedBytes", report.usedDelta());
    p.field("size", report.region.size - report.baseRegion.size);
    p.field("valueCount", report.region.valueCount - report.baseRegion.valueCount);
    p.endObject();
}

void printPage(Printer &p, const SizeReport &report, const PageFigures &page)
{
    // Column indices of the page table; the last three exist only with a base.
    enum { Name, Bytes, Values, DeltaBytes, DeltaValues, Note };
    p.beginRow();
    // JSON gets the name as it is, the text its oneLineName form.
    p.cell(Name, "name", page.name, oneLineName(page.name));
    // A negative index, a page only in the base, is written as null.
    p.field("index", page.index >= 0 ? FieldValue(page.index) : FieldValue());
    p.cell(Bytes, "bytes", page.bytes);
    p.cell(Values, "values", page.values);
    if (report.hasBase && page.baseIndex >= 0) {
        p.beginObject("base", Printer::Compact);
        p.field("index", page.baseIndex);
        p.field("bytes", page.baseBytes);
        p.field("values", page.baseValues);
        p.endObject();
    } else {
        p.field("base", FieldValue());
    }
    if (report.hasBase) {
        // Current minus base: 40 bytes against 32 gives "+8" in the text and 8 in JSON.
        const int bytes = page.bytes - page.baseBytes;
        const int values = page.values - page.baseValues;
        p.beginObject("delta", Printer::Compact);
        p.cell(DeltaBytes, "bytes", bytes, signedText(bytes));
        p.cell(DeltaValues, "values", values, signedText(values));
        p.endObject();
        // A page in both gets no Note cell, so its row ends early.
        if (page.index < 0)
            p.textCell(Note, QStringLiteral("only in the base"));
        else if (page.baseIndex < 0)
            p.textCell(Note, QStringLiteral("new"));
    } else {
        p.field("delta", FieldValue());
    }
    p.endRow();
}

void printPageTable(Printer &p, const SizeReport &report)
{
    TableLayout table;
    table.columns = {firstColumn(QStringLiteral("Page"), 0, true),
                     numberColumn(QStringLiteral("Bytes"), 7),
                     numberColumn(QStringLiteral("Values"), 7)};
    if (report.hasBase) {
        table.columns.append(numberColumn(delta + QStringLiteral(" Bytes"), 8));
        table.columns.append(numberColumn(delta + QStringLiteral(" Values"), 8));
        // The Note column has no header, so the header line stops after the values change; its
        // width of 1 never cuts a note, since cells are padded and not cut.
        table.columns.append({QString(), 1});
    }
    table.trimTrailingBlanks = true;
    p.beginTable("pages", table);
    for (const PageFigures &page : report.pages)
        printPage(p, report, page);
    p.endTable();
}

void printLimits(Printer &p, const SizeReport &report)
{
    enum { Limit, Allowed, Actual, Result };
    TableLayout table;
    table.columns = {firstColumn(QStringLiteral("Limit"), 0, true),
                     numberColumn(QStringLiteral("Allowed"), 10),
                     numberColumn(QStringLiteral("Actual"), 10),
                     {QStringLiteral("Result"), 1}};
    table.trimTrailingBlanks = true;
    // Without limits the text has no table and no blank line before it, while JSON still gets an
    // empty "limits" array.
    table.textShown = !report.limits.isEmpty();
    if (table.textShown)
        p.textLine(QString());
    p.beginTable("limits", table);
    for (const LimitResult &limit : report.limits) {
        const bool growth = limit.option == QLatin1String("max-growth");
        p.beginRow();
        p.field("option", limit.option);
        p.cell(Limit, "given", limit.given,
               QStringLiteral("--%1 %2").arg(limit.option, limit.given));
        p.cell(Allowed, "allowedBytes", limit.allowedBytes);
        // A growth limit's actual figure can be negative, so it carries a sign: 12 shows as "+12".
        p.cell(Actual, "actualBytes", limit.actualBytes,
               growth ? signedText(limit.actualBytes) : QString::number(limit.actualBytes));
        p.cell(Result, "exceeded", limit.exceeded,
               limit.exceeded ? QStringLiteral("exceeded") : QStringLiteral("ok"));
        p.endRow();
    }
    p.endTable();
    p.field("exceeded", report.exceeded());
    // reason is null unless a limit was exceeded; both members are always written.
    p.field("reason", report.exceeded() ? FieldValue(report.reason()) : FieldValue());
}

} // namespace

QString signedText(qint64 number)
{
    // Only positive numbers get '+': 0 stays "0", and a negative keeps its own minus.
    return number > 0 ? QStringLiteral("+%1").arg(number) : QString::number(number);
}

void renderSize(Printer &p, const SizeReport &report)
{
    p.beginObject();
    p.field("source", report.source);
    // The text line takes the source as its label and a one-line form of the path; JSON has the
    // path as it is.
    p.field("path", report.path, report.source, oneLineName(report.path));
    if (report.hasBase) {
        p.textLine(
            QStringLiteral("base: %1 %2").arg(report.baseSource, oneLineName(report.basePath)));
    }
    p.textLine(QString());
    printRegionTable(p, report);
    printRegion(p, report.region);
    printBase(p, report);
    p.textLine(QString());
    printPageTable(p, report);
    printLimits(p, report);
    p.endObject();
}

} // namespace cli
