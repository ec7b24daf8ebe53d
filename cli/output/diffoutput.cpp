/*
 * Renders a MapDiff through a Printer, calling its text members (textField, textLine) and its
 * structured members (field, beginObject, beginArray) side by side, so every figure and change
 * reaches both forms in one pass. renderDiff writes the two inputs, the same flag and difference
 * count, the two size figures, the page changes and then the value changes, and ends with a count
 * line. A side that one input lacks, and a figure that did not change, become an empty FieldValue
 * in the structured form and print no text.
 */
#include "cli/output/diffoutput.h"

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
    // The prefix comes from the value's tag, so a word value at address 24 with a "VW" prefix
    // reads "VW24".
    return QLatin1String(valueformatter::addressPrefix(static_cast<unsigned char>(side.tag))) +
           QString::number(side.address);
}

QString place(const ValueSide &side)
{
    return QStringLiteral("%1 line %2").arg(side.page, QString::number(side.line));
}

QString valueLine(const ValueChange &c)
{
    // Padding the change name to eight characters lines the addresses up in a column.
    const QString kind = QString::fromLatin1(changeName(c.kind)).leftJustified(8);
    switch (c.kind) {
    case ValueChange::Added:
        return QStringLiteral("%1 %2  %3  (%4)").arg(kind, valueAddress(c.b), c.b.text, place(c.b));
    case ValueChange::Removed:
        return QStringLiteral("%1 %2  %3  (%4)").arg(kind, valueAddress(c.a), c.a.text, place(c.a));
    case ValueChange::Moved:
        // A moved value shows both addresses but only the text of side a.
        return QStringLiteral("%1 %2 -> %3  %4  (%5 -> %6)")
            .arg(kind, valueAddress(c.a), valueAddress(c.b), c.a.text, place(c.a), place(c.b));
    case ValueChange::Changed:
        break;
    }
    // Changed falls out of the switch to this line: one address, since a changed value keeps its
    // address, with both texts and both places.
    return QStringLiteral("%1 %2  %3 -> %4  (%5 -> %6)")
        .arg(kind, valueAddress(c.a), c.a.text, c.b.text, place(c.a), place(c.b));
}

QString protection(bool enabled)
{
    return enabled ? QStringLiteral("on") : QStringLiteral("off");
}

// The page changes as labeled lines: "page added     NAME (...)".
void printPageLine(Printer &p, const PageChange &c)
{
    switch (c.kind) {
    case PageChange::Added:
        p.textField(QStringLiteral("page added"),
                    QStringLiteral("%1 (index %2, password %3)")
                        .arg(c.name, QString::number(c.b.index), protection(c.b.passwordEnabled)));
        return;
    case PageChange::Removed:
        p.textField(QStringLiteral("page removed"),
                    QStringLiteral("%1 (index %2, password %3)")
                        .arg(c.name, QString::number(c.a.index), protection(c.a.passwordEnabled)));
        return;
    case PageChange::Reordered:
        p.textField(QStringLiteral("page moved"),
                    QStringLiteral("%1 (index %2 -> %3)")
                        .arg(c.name, QString::number(c.a.index), QString::number(c.b.index)));
        return;
    case PageChange::Protection:
        break;
    }
    p.textField(QStringLiteral("page password"),
                QStringLiteral("%1 (%2 -> %3)")
                    .arg(c.name, protection(c.a.passwordEnabled), protection(c.b.passwordEnabled)));
}

void printValueSide(Printer &p, const char *key, const ValueSide &side)
{
    // A missing side still gets its key, so the object always has both "a" and "b".
    if (!side.present) {
        p.field(key, FieldValue());
        return;
    }
    p.beginObject(key, Printer::Compact);
    p.field("address", side.address);
    p.field("width", side.width);
    p.field("tag", side.tag);
    p.field("text", side.text);
    p.field("page", side.page);
    p.field("line", side.line);
    p.endObject();
}

void printPageSide(Printer &p, const char *key, const PageSide &side)
{
    if (!side.present) {
        p.field(key, FieldValue());
        return;
    }
    p.beginObject(key, Printer::Compact);
    p.field("index", side.index);
    p.field("passwordEnabled", side.passwordEnabled);
    p.endObject();
}

// A figure of both sides, shown only when it changed.
void printSizePair(Printer &p, const char *key, const QString &label, bool changed, int a, int b)
{
    // An unchanged figure still gets its key in the structured form but prints no text line.
    if (!changed) {
        p.field(key, FieldValue());
        return;
    }
    // Example: a V memory that grows from 2048 to 4096 bytes prints "2048 -> 4096 bytes" beside
    // its label.
    p.textField(label, QStringLiteral("%1 -> %2 bytes").arg(a).arg(b));
    p.beginObject(key, Printer::Compact);
    p.field("a", a);
    p.field("b", b);
    p.endObject();
}

void printInput(Printer &p, const char *key, const QString &mark, const DiffInput &input)
{
    p.textLine(QStringLiteral("%1 %2 (%3)").arg(mark, input.path, sourceName(input)));
    p.beginObject(key, Printer::Compact);
    p.field("path", input.path);
    p.field("source", sourceName(input));
    p.endObject();
}

int differenceCount(const MapDiff &diff)
{
    // Each size that changed adds one; example: 2 page changes, 3 value changes and a changed V
    // size give 6.
    return diff.pages.size() + diff.values.size() + (diff.vSizeChanged ? 1 : 0) +
           (diff.imageChanged ? 1 : 0);
}

} // namespace

void renderDiff(Printer &p, const MapDiff &diff, const DiffInput &a, const DiffInput &b)
{
    const int count = differenceCount(diff);
    // Labels of the text form take a column of their own: "image length   ...".
    p.setLabelLayout(14, QStringLiteral(" "));
    p.beginObject();
    printInput(p, "a", QStringLiteral("---"), a);
    printInput(p, "b", QStringLiteral("+++"), b);
    p.field("same", diff.same());
    p.field("differenceCount", count);
    printSizePair(p, "vSize", QStringLiteral("V memory size"), diff.vSizeChanged, diff.vSizeA,
                  diff.vSizeB);
    printSizePair(p, "imageLength", QStringLiteral("image length"), diff.imageChanged, diff.imageA,
                  diff.imageB);
    p.beginArray("pages");
    for (const PageChange &c : diff.pages) {
        printPageLine(p, c);
        // A null key makes the object an array element rather than a named member.
        p.beginObject(nullptr, Printer::Compact);
        p.field("change", changeName(c.kind));
        p.field("name", c.name);
        printPageSide(p, "a", c.a);
        printPageSide(p, "b", c.b);
        p.endObject();
    }
    p.endArray();
    p.beginArray("values");
    for (const ValueChange &c : diff.values) {
        p.textLine(valueLine(c));
        p.beginObject(nullptr, Printer::Compact);
        p.field("change", changeName(c.kind));
        printValueSide(p, "a", c.a);
        printValueSide(p, "b", c.b);
        p.endObject();
    }
    p.endArray();
    // Example: a count of 0 prints "same", 1 prints "1 difference" and 3 prints "3 differences".
    p.textLine(count == 0 ? QStringLiteral("same")
                          : QStringLiteral("%1 difference%2")
                                .arg(count)
                                .arg(QLatin1String(count == 1 ? "" : "s")));
    p.endObject();
}

} // namespace cli
