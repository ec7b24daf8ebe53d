#include "cli/output/diffoutput.h"

#include "cli/output/jsonwriter.h"

#include "decompile/valueformatter.h"

using namespace initdat;

namespace cli {

namespace {

QString sourceName(const DiffInput &input)
{
    return input.fromBlock ? QStringLiteral("block") : QStringLiteral("project");
}

// "VW24": the address as the value's page line writes it.
QString valueAddress(const ValueSide &side)
{
    return QLatin1String(valueformatter::addressPrefix(static_cast<unsigned char>(side.tag))) +
           QString::number(side.address);
}

QString place(const ValueSide &side)
{
    return QStringLiteral("%1 line %2").arg(side.page, QString::number(side.line));
}

QString valueLine(const ValueChange &c)
{
    const QString kind = QString::fromLatin1(changeName(c.kind)).leftJustified(8);
    switch (c.kind) {
    case ValueChange::Added:
        return QStringLiteral("%1 %2  %3  (%4)").arg(kind, valueAddress(c.b), c.b.text, place(c.b));
    case ValueChange::Removed:
        return QStringLiteral("%1 %2  %3  (%4)").arg(kind, valueAddress(c.a), c.a.text, place(c.a));
    case ValueChange::Moved:
        return QStringLiteral("%1 %2 -> %3  %4  (%5 -> %6)")
            .arg(kind, valueAddress(c.a), valueAddress(c.b), c.a.text, place(c.a), place(c.b));
    case ValueChange::Changed:
        break;
    }
    return QStringLiteral("%1 %2  %3 -> %4  (%5 -> %6)")
        .arg(kind, valueAddress(c.a), c.a.text, c.b.text, place(c.a), place(c.b));
}

QString protection(bool enabled)
{
    return enabled ? QStringLiteral("on") : QStringLiteral("off");
}

QString pageLine(const PageChange &c)
{
    switch (c.kind) {
    case PageChange::Added:
        return QStringLiteral("page added     %1 (index %2, password %3)")
            .arg(c.name, QString::number(c.b.index), protection(c.b.passwordEnabled));
    case PageChange::Removed:
        return QStringLiteral("page removed   %1 (index %2, password %3)")
            .arg(c.name, QString::number(c.a.index), protection(c.a.passwordEnabled));
    case PageChange::Reordered:
        return QStringLiteral("page moved     %1 (index %2 -> %3)")
            .arg(c.name, QString::number(c.a.index), QString::number(c.b.index));
    case PageChange::Protection:
        break;
    }
    return QStringLiteral("page password  %1 (%2 -> %3)")
        .arg(c.name, protection(c.a.passwordEnabled), protection(c.b.passwordEnabled));
}

void writeValueSide(JsonWriter &json, const char *name, const ValueSide &side)
{
    json.key(name);
    if (!side.present) {
        json.nullValue();
        return;
    }
    json.beginObject(JsonWriter::Compact);
    json.field("address", side.address);
    json.field("width", side.width);
    json.field("tag", side.tag);
    json.field("text", side.text);
    json.field("page", side.page);
    json.field("line", side.line);
    json.endObject();
}

void writePageSide(JsonWriter &json, const char *name, const PageSide &side)
{
    json.key(name);
    if (!side.present) {
        json.nullValue();
        return;
    }
    json.beginObject(JsonWriter::Compact);
    json.field("index", side.index);
    json.field("passwordEnabled", side.passwordEnabled);
    json.endObject();
}

void writeSizePair(JsonWriter &json, const char *name, bool changed, int a, int b)
{
    json.key(name);
    if (!changed) {
        json.nullValue();
        return;
    }
    json.beginObject(JsonWriter::Compact);
    json.field("a", a);
    json.field("b", b);
    json.endObject();
}

void writeInput(JsonWriter &json, const char *name, const DiffInput &input)
{
    json.key(name);
    json.beginObject(JsonWriter::Compact);
    json.field("path", input.path);
    json.field("source", sourceName(input));
    json.endObject();
}

int differenceCount(const MapDiff &diff)
{
    return diff.pages.size() + diff.values.size() + (diff.vSizeChanged ? 1 : 0) +
           (diff.imageChanged ? 1 : 0);
}

} // namespace

QByteArray diffText(const MapDiff &diff, const DiffInput &a, const DiffInput &b)
{
    QString text;
    text += QStringLiteral("--- %1 (%2)\n").arg(a.path, sourceName(a));
    text += QStringLiteral("+++ %1 (%2)\n").arg(b.path, sourceName(b));
    if (diff.vSizeChanged)
        text += QStringLiteral("V memory size  %1 -> %2 bytes\n").arg(diff.vSizeA).arg(diff.vSizeB);
    if (diff.imageChanged)
        text += QStringLiteral("image length   %1 -> %2 bytes\n").arg(diff.imageA).arg(diff.imageB);
    for (const PageChange &c : diff.pages)
        text += pageLine(c) + QLatin1Char('\n');
    for (const ValueChange &c : diff.values)
        text += valueLine(c) + QLatin1Char('\n');
    const int count = differenceCount(diff);
    text += count == 0 ? QStringLiteral("same\n")
                       : QStringLiteral("%1 difference%2\n")
                             .arg(count)
                             .arg(QLatin1String(count == 1 ? "" : "s"));
    return text.toUtf8();
}

QByteArray diffJson(const MapDiff &diff, const DiffInput &a, const DiffInput &b)
{
    JsonWriter json;
    json.beginObject();
    writeInput(json, "a", a);
    writeInput(json, "b", b);
    json.field("same", diff.same());
    json.field("differenceCount", differenceCount(diff));
    writeSizePair(json, "vSize", diff.vSizeChanged, diff.vSizeA, diff.vSizeB);
    writeSizePair(json, "imageLength", diff.imageChanged, diff.imageA, diff.imageB);
    json.key("pages");
    json.beginArray();
    for (const PageChange &c : diff.pages) {
        json.beginObject(JsonWriter::Compact);
        json.field("change", changeName(c.kind));
        json.field("name", c.name);
        writePageSide(json, "a", c.a);
        writePageSide(json, "b", c.b);
        json.endObject();
    }
    json.endArray();
    json.key("values");
    json.beginArray();
    for (const ValueChange &c : diff.values) {
        json.beginObject(JsonWriter::Compact);
        json.field("change", changeName(c.kind));
        writeValueSide(json, "a", c.a);
        writeValueSide(json, "b", c.b);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.finish();
}

} // namespace cli
