/*
 * Writes a block listing that has already been read into a DumpListing as one JSON document on
 * standard output. The document holds the path, size and empty flag, then the header, page
 * section, page table, value count and value descriptors, and last the fault. Each top-level part
 * the reader never reached is written as null rather than left out, so a consumer can test the
 * value instead of the key's presence. The whole document is written first; only after that does a
 * non-empty fault turn into a failure, through fail with the path in front.
 */
#include "cli/output/dumpjson.h"

#include "cli/output/jsonwriter.h"
#include "cli/output/tagnames.h"
#include "cli/platform/cliio.h"

#include "block/blockformat.h"
#include "block/blockreader.h"
#include "decompile/valueformatter.h"

namespace cli {

namespace {

// Every byte becomes two lowercase hex digits with a single space between bytes; for example,
// bytes 0x01 0xAB give "01 ab".
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

void writeHeader(JsonWriter &json, const blockreader::BlockContents &c)
{
    json.key("header");
    // With no header read, the key is still written with a null value, so the document always has
    // a header key.
    if (!c.headerRead) {
        json.nullValue();
        return;
    }
    json.beginObject();
    json.field("fixedBytes", hex(c.fixedBytes));
    json.field("blockLength", static_cast<qint64>(c.blockLength));
    json.field("timeStamp", hex(c.stamp));
    json.field("sectionLength", static_cast<qint64>(c.sectionLength));
    json.field("imageLength", static_cast<qint64>(c.imageLength));
    json.field("lengthsAgree", c.lengthsAgree);
    json.field("legacy", c.legacy);
    json.endObject();
}

void writeSection(JsonWriter &json, const blockreader::BlockContents &c)
{
    json.key("section");
    // Section details are written only when the lengths agree and the block is not legacy; either
    // failing condition leaves the key null.
    if (!c.lengthsAgree || c.legacy) {
        json.nullValue();
        return;
    }
    json.beginObject();
    json.field("marker", static_cast<int>(c.marker));
    json.field("sizeHint", static_cast<int>(c.sizeHint));
    json.field("compressedLength", c.compressedLength);
    json.key("length");
    // Only the length depends on the section having been read; the marker, size hint and
    // compressed length are written in either case.
    if (c.sectionRead)
        json.value(c.section.size());
    else
        json.nullValue();
    json.endObject();
}

// The page table without passwords: whether one is set, never its bytes.
void writePages(JsonWriter &json, const blockreader::BlockContents &c)
{
    json.key("pageCount");
    if (c.pageCountRead)
        json.value(c.pageCount);
    else
        json.nullValue();
    json.key("pages");
    json.beginArray();
    for (const blockreader::PageTableEntry &page : c.pages) {
        json.beginObject(JsonWriter::Compact);
        json.field("index", static_cast<int>(page.pageIndex));
        json.field("name", QString::fromLocal8Bit(page.name));
        // The password bytes never leave this function: any non-zero flag counts as enabled.
        json.field("passwordEnabled", page.passwordFlag != 0);
        json.endObject();
    }
    json.endArray();
}

// The descriptors up to the first fault.
void writeValues(JsonWriter &json, const DumpListing &listing)
{
    // Every descriptor's text is decoded from the image at that descriptor's address, so the base
    // pointer is taken once for the whole loop.
    const auto *image = reinterpret_cast<const uchar *>(listing.contents.image.constData());
    json.key("values");
    json.beginArray();
    for (const blockreader::ValueDescriptor &d : listing.values) {
        json.beginObject(JsonWriter::Compact);
        // The offset is relative to the whole block: the start of the descriptor stream plus the
        // descriptor's position within it.
        json.field("offset", listing.contents.descriptorOffset + d.streamOffset);
        json.field("address", d.address);
        json.field("addressText", QLatin1String(valueformatter::addressPrefix(d.tag)) +
                                      QString::number(d.address));
        json.field("width", d.width);
        json.field("tag", static_cast<int>(d.tag));
        json.field("form", tagMeaning(d.tag));
        json.field("continuation", d.continuation == blockformat::continuationFlag);
        json.field("pageIndex", static_cast<int>(d.pageIndex));
        // A page index with no entry in pageNames gives an empty name from QHash::value, not an
        // error.
        json.field("page", listing.pageNames.value(d.pageIndex));
        json.field("text", valueformatter::valueText(d.tag, image + d.address, d.width));
        json.endObject();
    }
    json.endArray();
}

} // namespace

int writeDumpJson(const QString &path, const DumpListing &listing)
{
    const blockreader::BlockContents &contents = listing.contents;
    JsonWriter json;
    json.beginObject();
    json.field("path", path);
    json.field("size", listing.size);
    json.field("empty", listing.size == 0);
    writeHeader(json, contents);
    writeSection(json, contents);
    writePages(json, contents);
    json.key("valueCount");
    if (contents.valueCountRead)
        json.value(static_cast<qint64>(contents.valueCount));
    else
        json.nullValue();
    writeValues(json, listing);
    json.key("fault");
    if (listing.fault.isEmpty())
        json.nullValue();
    else
        json.value(listing.fault);
    json.endObject();
    writeOut(json.finish());
    // A damaged or empty block still gets its full document above; only then does it report the
    // fault and return the failing exit code.
    if (listing.fault.isEmpty())
        return ExitOk;
    return fail(QStringLiteral("%1: %2").arg(path, listing.fault));
}

} // namespace cli
