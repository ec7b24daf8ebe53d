/*
 * Renders a DumpListing through a Printer. Each call passes a JSON key and, optionally, a text
 * label and a text form, so one pass produces both the text listing and the JSON document.
 * renderDump prints the path, size, header, page section, page table, value table and fault, in
 * that order; each helper prints a null field for a part that was never read. In textconv mode the
 * path and the time stamp get no label, and the stamp gets no date text.
 */
#include "cli/output/dumpoutput.h"

#include "cli/output/tagnames.h"

#include "block/blockformat.h"
#include "block/blockreader.h"
#include "decompile/valueformatter.h"

#include <QDateTime>
#include <QtEndian>

#include <algorithm>

namespace cli {

namespace {

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

QString byteText(qint64 count)
{
    return QStringLiteral("%1 bytes").arg(count);
}

// The project store's stamp is the time of the last change in milliseconds
// since 1970 (UTC), most significant byte first, in the first 8 bytes of the
// stamp area; shown as a date when it reads as one from 2000 to 2199.
QString stampText(const QByteArray &stamp)
{
    // A stamp shorter than 8 bytes, or one whose value falls outside the accepted range, is shown
    // as hex alone.
    QString bytes = hex(stamp);
    if (stamp.size() < 8)
        return bytes;
    // The first 8 bytes are read most significant first. For example, 00 00 00 E8 D4 A5 10 00
    // gives 1000000000000 ms, which is inside the range and is shown as 2001-09-09 01:46:40.000
    // UTC.
    const quint64 ms = qFromBigEndian<quint64>(stamp.constData());
    const quint64 from = 946684800000ULL; // 2000-01-01
    const quint64 to = 7258118400000ULL;  // 2200-01-01
    // The range is half-open: the first millisecond of 2200 already falls back to plain hex.
    if (ms < from || ms >= to)
        return bytes;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
    return QStringLiteral("%1 (%2 UTC)")
        .arg(bytes, time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

void printHeader(Printer &p, bool textconv, const blockreader::BlockContents &c)
{
    // A header that was never read shows as a single null field, with none of its members.
    if (!c.headerRead) {
        p.field("header", FieldValue());
        return;
    }
    p.beginObject("header");
    p.field("fixedBytes", hex(c.fixedBytes), QStringLiteral("fixed bytes"));
    p.field("blockLength", static_cast<qint64>(c.blockLength), QStringLiteral("block length"));
    // Under textconv the stamp stays in the JSON but gets no label or date form, because the stamp
    // changes with every compile.
    if (textconv)
        p.field("timeStamp", hex(c.stamp));
    else
        p.field("timeStamp", hex(c.stamp), QStringLiteral("time stamp"), stampText(c.stamp));
    p.field("sectionLength", static_cast<qint64>(c.sectionLength),
            QStringLiteral("section length"));
    p.field("imageLength", static_cast<qint64>(c.imageLength), QStringLiteral("image length"));
    p.field("lengthsAgree", c.lengthsAgree);
    p.field("legacy", c.legacy);
    p.endObject();
}

void printSection(Printer &p, const blockreader::BlockContents &c)
{
    // A legacy block with agreeing lengths gets an explaining text line before the null section
    // field below.
    if (c.lengthsAgree && c.legacy) {
        p.textField(QStringLiteral("page section"),
                    QStringLiteral("none (legacy block: one page \"USER0\", every image byte a "
                                   "hexadecimal byte)"));
    }
    // This is the same condition the JSON writer uses, so both forms agree on when the section is
    // null.
    if (!c.lengthsAgree || c.legacy) {
        p.field("section", FieldValue());
        return;
    }
    p.beginObject("section");
    p.field("marker", static_cast<int>(c.marker), QStringLiteral("section marker"),
            QStringLiteral("%1").arg(c.marker, 2, 16, QLatin1Char('0')));
    p.field("sizeHint", static_cast<int>(c.sizeHint), QStringLiteral("size hint"));
    p.field("compressedLength", c.compressedLength, QStringLiteral("compressed"),
            byteText(c.compressedLength));
    if (c.sectionRead)
        p.field("length", c.section.size(), QStringLiteral("page section"),
                byteText(c.section.size()));
    else
        p.field("length", FieldValue());
    p.endObject();
}

// The page table without passwords: whether one is set, never its bytes.
void printPages(Printer &p, const blockreader::BlockContents &c)
{
    // The blank line separates the page count from the part above it in the text. An unread count
    // becomes an unlabelled null field instead.
    if (c.pageCountRead) {
        p.textLine(QString());
        p.field("pageCount", c.pageCount, QStringLiteral("pages"));
    } else {
        p.field("pageCount", FieldValue());
    }
    // Each cell names its column through this enum, and the name cell is passed before the
    // password cell, so the enum, not the order of the calls, decides each cell's column.
    enum { Index, Password, Name };
    TableLayout table;
    table.columns = {{QStringLiteral("index"), 5, TableColumn::Right},
                     {QStringLiteral("password"), 8},
                     {QStringLiteral("name")}};
    // The table text appears only when the count was read and at least one page exists; the loop
    // below runs either way.
    table.textShown = c.pageCountRead && !c.pages.isEmpty();
    p.beginTable("pages", table);
    for (const blockreader::PageTableEntry &page : c.pages) {
        p.beginRow();
        p.cell(Index, "index", static_cast<int>(page.pageIndex));
        p.cell(Name, "name", QString::fromLocal8Bit(page.name));
        const bool password = page.passwordFlag != 0;
        // The JSON gets the boolean, and the text shows "enabled" or "none".
        p.cell(Password, "passwordEnabled", password,
               password ? QStringLiteral("enabled") : QStringLiteral("none"));
        p.endRow();
    }
    p.endTable();
}

void printValue(Printer &p, const DumpListing &listing, const blockreader::ValueDescriptor &d)
{
    enum { Offset, Address, Width, Tag, Line, Page, Value };
    const auto *image = reinterpret_cast<const uchar *>(listing.contents.image.constData());
    const QString address =
        QLatin1String(valueformatter::addressPrefix(d.tag)) + QString::number(d.address);
    const QString meaning = tagMeaning(d.tag);
    const bool continuation = d.continuation == blockformat::continuationFlag;
    p.beginRow();
    // The offset is relative to the whole block: the start of the descriptor stream plus the
    // position within it.
    p.cell(Offset, "offset", listing.contents.descriptorOffset + d.streamOffset);
    // The raw address, tag and page index are given as fields with no column, next to the cells
    // that show their formatted forms.
    p.field("address", d.address);
    p.cell(Address, "addressText", address);
    p.cell(Width, "width", d.width);
    p.field("tag", static_cast<int>(d.tag));
    // In the text the tag is right-aligned to two places, followed by its meaning; for example,
    // tag 7 becomes " 7" and then the meaning.
    p.cell(Tag, "form", meaning, QStringLiteral("%1 %2").arg(d.tag, 2).arg(meaning));
    p.cell(Line, "continuation", continuation,
           continuation ? QStringLiteral("cont") : QStringLiteral("new"));
    p.field("pageIndex", static_cast<int>(d.pageIndex));
    p.cell(Page, "page", listing.pageNames.value(d.pageIndex));
    p.cell(Value, "text", valueformatter::valueText(d.tag, image + d.address, d.width));
    p.endRow();
}

// The descriptors up to the first fault.
void printValues(Printer &p, const DumpListing &listing)
{
    const blockreader::BlockContents &c = listing.contents;
    // The empty block counts as sound but is not listed, so its value count gets no label and no
    // blank line.
    const bool listed = listing.sound && listing.size > 0;
    const FieldValue count =
        c.valueCountRead ? FieldValue(static_cast<qint64>(c.valueCount)) : FieldValue();
    if (listed) {
        p.textLine(QString());
        p.field("valueCount", count, QStringLiteral("values"), QString::number(c.valueCount));
    } else {
        p.field("valueCount", count);
    }
    // The page column is as wide as the longest name, so that long names or
    // names with blanks keep the value column aligned.
    int pageWidth = 10;
    // The width is at least 10; for example, a page named with 14 characters widens the column to
    // 14.
    for (const blockreader::PageTableEntry &page : c.pages)
        pageWidth = std::max(pageWidth, int(QString::fromLocal8Bit(page.name).size()));
    TableLayout table;
    table.columns = {{QStringLiteral("offset"), 6, TableColumn::Right},
                     {QStringLiteral("address"), 8},
                     {QStringLiteral("width"), 5},
                     {QStringLiteral("tag"), 27},
                     {QStringLiteral("line"), 4},
                     {QStringLiteral("page"), pageWidth},
                     {QStringLiteral("value")}};
    // The value table's text is hidden for a block that is not listed or has a zero count, while
    // the rows are still passed on.
    table.textShown = listed && c.valueCount != 0;
    p.beginTable("values", table);
    for (const blockreader::ValueDescriptor &d : listing.values)
        printValue(p, listing, d);
    p.endTable();
}

} // namespace

void renderDump(Printer &p, const QString &path, bool textconv, const DumpListing &listing)
{
    const bool empty = listing.size == 0;
    p.setLabelLayout(16, QStringLiteral(" "));
    p.beginObject();
    if (textconv)
        p.field("path", path);
    else
        p.field("path", path, QStringLiteral("block"));
    // An empty block gets an explaining size text in place of "0 bytes".
    p.field("size", listing.size, QStringLiteral("size"),
            empty ? QStringLiteral("0 bytes (empty block: 'initdat decompile' refuses it; a "
                                   "host's decompile deletes every data page)")
                  : byteText(listing.size));
    p.field("empty", empty);
    printHeader(p, textconv, listing.contents);
    printSection(p, listing.contents);
    printPages(p, listing.contents);
    printValues(p, listing);
    // An empty block is listed without its fault, which goes to standard
    // error only: a truncated copy must not look like a block.
    if (listing.fault.isEmpty()) {
        p.field("fault", FieldValue());
    } else if (empty) {
        p.field("fault", listing.fault);
    } else {
        // Any other fault closes the listing after a blank line, labelled so that it stands out in
        // the text.
        p.textLine(QString());
        p.field("fault", listing.fault, QStringLiteral("fault"));
    }
    p.endObject();
}

} // namespace cli
