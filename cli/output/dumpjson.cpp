#include "cli/output/dumpjson.h"

#include "cli/output/jsonwriter.h"
#include "cli/output/tagnames.h"
#include "cli/platform/cliio.h"

#include "block/blockformat.h"
#include "block/blockreader.h"
#include "decompile/valueformatter.h"

#include <QHash>

namespace cli {

namespace {

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

void writeHeader(JsonWriter &json, const blockreader::BlockContents &c)
{
    json.key("header");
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
    if (!c.lengthsAgree || c.legacy) {
        json.nullValue();
        return;
    }
    json.beginObject();
    json.field("marker", static_cast<int>(c.marker));
    json.field("sizeHint", static_cast<int>(c.sizeHint));
    json.field("compressedLength", c.compressedLength);
    json.key("length");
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
        json.field("passwordEnabled", page.passwordFlag != 0);
        json.endObject();
    }
    json.endArray();
}

// The descriptors up to the first fault; returns that fault or an empty text.
QString writeValues(JsonWriter &json, const blockreader::BlockContents &c)
{
    QHash<int, QString> pageNames;
    for (const blockreader::PageTableEntry &page : c.pages)
        pageNames.insert(page.pageIndex & 0xFF, QString::fromLocal8Bit(page.name));
    const auto *image = reinterpret_cast<const uchar *>(c.image.constData());
    const auto *stream =
        reinterpret_cast<const uchar *>(c.section.constData()) + c.descriptorOffset;
    blockreader::DescriptorWalker walker(image, c.image.size(), stream,
                                         c.section.size() - c.descriptorOffset, c.descriptorOffset);
    walker.setKnownPages(blockreader::knownPages(c));
    QString fault;
    json.key("values");
    json.beginArray();
    blockreader::ValueDescriptor d;
    for (quint32 i = 0; i < c.valueCount; ++i) {
        if (!walker.next(&d)) {
            fault = walker.fault();
            break;
        }
        json.beginObject(JsonWriter::Compact);
        json.field("offset", c.descriptorOffset + d.streamOffset);
        json.field("address", d.address);
        json.field("addressText", QLatin1String(valueformatter::addressPrefix(d.tag)) +
                                      QString::number(d.address));
        json.field("width", d.width);
        json.field("tag", static_cast<int>(d.tag));
        json.field("form", tagMeaning(d.tag));
        json.field("continuation", d.continuation == blockformat::continuationFlag);
        json.field("pageIndex", static_cast<int>(d.pageIndex));
        json.field("page", pageNames.value(d.pageIndex));
        json.field("text", valueformatter::valueText(d.tag, image + d.address, d.width));
        json.endObject();
    }
    json.endArray();
    return fault;
}

} // namespace

QString emptyBlockFault()
{
    return QStringLiteral("the block is empty (0 bytes)");
}

int writeDumpJson(const QString &path, const QByteArray &block)
{
    JsonWriter json;
    json.beginObject();
    json.field("path", path);
    json.field("size", block.size());
    json.field("empty", block.isEmpty());
    blockreader::BlockContents contents;
    const bool sound = block.isEmpty() || blockreader::readBlock(block, &contents);
    writeHeader(json, contents);
    writeSection(json, contents);
    writePages(json, contents);
    json.key("valueCount");
    if (contents.valueCountRead)
        json.value(static_cast<qint64>(contents.valueCount));
    else
        json.nullValue();
    QString fault = sound ? QString() : contents.fault;
    if (block.isEmpty())
        fault = emptyBlockFault();
    else if (sound && contents.valueCountRead)
        fault = writeValues(json, contents);
    else {
        json.key("values");
        json.beginArray();
        json.endArray();
    }
    json.key("fault");
    if (fault.isEmpty())
        json.nullValue();
    else
        json.value(fault);
    json.endObject();
    writeOut(json.finish());
    if (fault.isEmpty())
        return ExitOk;
    return fail(QStringLiteral("%1: %2").arg(path, fault));
}

} // namespace cli
