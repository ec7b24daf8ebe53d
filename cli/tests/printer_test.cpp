// The two printers of the host's documents: one sequence of calls, two forms.
#include "cli/output/printdocument.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace cli;

namespace {

// Renders one call sequence in the text form and returns its bytes; json below does the same in
// the JSON form, so each test can feed one render callback to both and compare the two outputs.
QByteArray text(const std::function<void(Printer &)> &render)
{
    return printDocument(DocumentForm::Text, render);
}

QByteArray json(const std::function<void(Printer &)> &render)
{
    return printDocument(DocumentForm::Json, render);
}

// A table with a fitted first column, right-aligned numbers, a cell the text
// shows in another order than JSON lists it, a JSON-only member and a
// text-only cell, and a row that ends early.
void renderParts(Printer &p)
{
    // Column indices for the cell calls below. Because each cell names its column, State can be
    // given before Count: the text places each cell by index, while the JSON lists members in call
    // order (ok before count).
    enum { Name, Count, State, Note };
    p.beginObject();
    // The label makes this field show in the text as "Title: parts"; the JSON key is title.
    p.field("title", "parts", QStringLiteral("Title"));
    TableLayout table;
    // Name has width 0 but fit, so it grows to "long washer" (11 characters), and its empty
    // separator starts lines at column 0. Count is right-aligned in 6. The fourth column has no
    // header, so the header line stops after State, and its width 1 is overrun by "new" rather
    // than cut. The expected lines show two spaces before columns that give no separator.
    table.columns = {{QStringLiteral("Name"), 0, TableColumn::Left, true, QString()},
                     {QStringLiteral("Count"), 6, TableColumn::Right},
                     {QStringLiteral("State"), 5},
                     {QString(), 1}};
    // Without trimming, the second row would keep State's padding after "bad"; the fixed case in
    // TableLayoutCases shows such trailing blanks.
    table.trimTrailingBlanks = true;
    p.beginTable("parts", table);
    p.beginRow();
    p.cell(Name, "name", "bolt");
    // A plain field inside a row becomes a member of the row's JSON object only; the text row gets
    // no cell for it.
    p.field("id", 7);
    // The JSON gets the boolean under "ok"; the text shows the given string "good" instead.
    p.cell(State, "ok", true, QStringLiteral("good"));
    p.cell(Count, "count", 12);
    // A text-only cell: "new" appears in the text row but adds no JSON member.
    p.textCell(Note, QStringLiteral("new"));
    p.endRow();
    p.beginRow();
    p.cell(Name, "name", "long washer");
    p.field("id", 8);
    p.cell(State, "ok", false, QStringLiteral("bad"));
    p.cell(Count, "count", -3);
    // This row has no Note cell, so with trimming its text line ends right after "bad".
    p.endRow();
    p.endTable();
    p.endObject();
}

TEST(PrinterTest, TableGivesAlignedTextAndAnArrayOfObjects)
{
    // Header trace: "Name" is padded to the fitted 11, then two separator spaces, then " Count"
    // right-aligned in 6, which gives ten spaces between the two words.
    EXPECT_EQ(text(renderParts), QByteArray("Title: parts\n"
                                            "Name          Count  State\n"
                                            "bolt             12  good   new\n"
                                            "long washer      -3  bad\n"));
    EXPECT_EQ(
        json(renderParts),
        QByteArray("{\n"
                   "  \"title\": \"parts\",\n"
                   "  \"parts\": [\n"
                   "    {\"name\": \"bolt\", \"id\": 7, \"ok\": true, \"count\": 12},\n"
                   "    {\"name\": \"long washer\", \"id\": 8, \"ok\": false, \"count\": -3}\n"
                   "  ]\n"
                   "}\n"));
}

TEST(PrinterTest, TableLayoutCases)
{
    struct Case {
        const char *name;
        TableLayout layout;
        QVector<QStringList> rows;
        QByteArray expected;
    };
    TableLayout fixed;
    // Column a is 3 wide, right-aligned and preceded by "> ". Column b is 4 wide, left-aligned and
    // preceded by "|". Column c has only a header. Each variant below copies this layout and
    // changes one thing.
    fixed.columns = {{QStringLiteral("a"), 3, TableColumn::Right, false, QStringLiteral("> ")},
                     {QStringLiteral("b"), 4, TableColumn::Left, false, QStringLiteral("|")},
                     {QStringLiteral("c")}};
    TableLayout trimmed = fixed;
    trimmed.trimTrailingBlanks = true;
    TableLayout fitted = fixed;
    fitted.columns[1].fit = true;
    TableLayout wideHeader = fitted;
    wideHeader.columns[1].header = QStringLiteral("longest");
    TableLayout hidden = fixed;
    // With textShown false the table writes nothing to the text form, not even its header.
    hidden.textShown = false;
    // In fixed, "wide cell" (9) overruns b's width 4, so c's separator follows it directly and
    // only that row shifts. In fitted, b widens to 9, so "b" is followed by 8 padding spaces and 2
    // separator spaces.
    const Case cases[] = {
        // A fixed width pads but never cuts, and only the row that overflows
        // moves; blanks at the end stay unless trimmed.
        {"fixed",
         fixed,
         {{"1", "wide cell", ""}, {"22", "x", "z"}},
         ">   a|b     c\n>   1|wide cell  \n>  22|x     z\n"},
        {"trimmed",
         trimmed,
         {{"1", "wide cell", ""}, {"22", "x"}},
         ">   a|b     c\n>   1|wide cell\n>  22|x\n"},
        // A fitted column takes the width of its widest cell.
        {"fitted",
         fitted,
         {{"1", "wide cell", ""}, {"22", "x", "z"}},
         ">   a|b          c\n>   1|wide cell  \n>  22|x          z\n"},
        // ... or of its header, when that is wider.
        {"wide header", wideHeader, {{"1", "x", "z"}}, ">   a|longest  c\n>   1|x        z\n"},
        {"hidden", hidden, {{"1", "x", "y"}}, ""},
        // A header line ends with the last column that has a header.
        {"header", trimmed, {}, ">   a|b     c\n"},
    };
    // Cells are filled by their position in the row, so a shorter row simply leaves its later
    // columns out.
    for (const Case &c : cases) {
        const QByteArray out = text([&](Printer &p) {
            p.beginTable("t", c.layout);
            for (const QStringList &row : c.rows) {
                p.beginRow();
                for (int i = 0; i < row.size(); ++i)
                    p.textCell(i, row.at(i));
                p.endRow();
            }
            p.endTable();
        });
        EXPECT_EQ(out, c.expected) << c.name;
    }
    // Column c loses its header, so the header line ends after b. b still keeps its padding to
    // width 4, because this layout does not trim.
    TableLayout lastBlank = fixed;
    lastBlank.columns[2].header.clear();
    EXPECT_EQ(text([&](Printer &p) {
                  p.beginTable("t", lastBlank);
                  p.endTable();
              }),
              QByteArray(">   a|b   \n"));
}

TEST(PrinterTest, TextOnlyAndJsonOnlyPartsStayInTheirForm)
{
    const auto render = [](Printer &p) {
        p.beginObject();
        // This field has no label, so it appears only in the JSON.
        p.field("hidden", 1);
        // textLine and textField add nothing to the JSON.
        p.textLine(QStringLiteral("only text"));
        p.textField(QStringLiteral("label"), QStringLiteral("value"));
        TableLayout table;
        table.columns = {{QStringLiteral("x"), 2, TableColumn::Right, false, QString()}};
        // A null name keeps the table out of the JSON. In the text, its header " x" and its cell "
        // 5" are right-aligned in width 2 with no separator.
        p.beginTable(nullptr, table);
        p.beginRow();
        p.cell(0, "x", 5);
        p.endRow();
        p.endTable();
        TableLayout quiet = table;
        quiet.textShown = false;
        // quiet is the reverse: it shows only in the JSON, as the array quiet.
        p.beginTable("quiet", quiet);
        p.beginRow();
        p.cell(0, "x", 6);
        p.endRow();
        p.endTable();
        p.field("after", true, QStringLiteral("after"));
        p.endObject();
    };
    EXPECT_EQ(text(render), QByteArray("only text\nlabel: value\n x\n 5\nafter: true\n"));
    EXPECT_EQ(json(render), QByteArray("{\n"
                                       "  \"hidden\": 1,\n"
                                       "  \"quiet\": [\n"
                                       "    {\"x\": 6}\n"
                                       "  ],\n"
                                       "  \"after\": true\n"
                                       "}\n"));
}

TEST(PrinterTest, NestedScopesAndCellsInsideNestedObjects)
{
    const auto render = [](Printer &p) {
        p.beginObject();
        p.beginObject("inner");
        p.beginArray("list");
        // Compact puts this object and everything in it on one JSON line, as the expected {"deep":
        // ..., "none": null} shows. The empty array after it prints as [].
        p.beginObject(nullptr, Printer::Compact);
        p.beginObject("deep");
        p.field("n", 1);
        p.endObject();
        // A default FieldValue prints as JSON null.
        p.field("none", FieldValue());
        p.endObject();
        p.beginArray(nullptr);
        p.endArray();
        p.endArray();
        p.endObject();
        TableLayout table;
        table.columns = {{QStringLiteral("a"), 1, TableColumn::Left, false, QString()},
                         {QStringLiteral("b"), 1}};
        p.beginTable("rows", table);
        p.beginRow();
        p.cell(0, "a", 1);
        // An object opened inside a row nests cell b under "sub" in the JSON. The text still puts
        // b in column 1 of the same row, shown as its label "+2".
        p.beginObject("sub", Printer::Compact);
        p.cell(1, "b", 2, QStringLiteral("+2"));
        p.endObject();
        p.endRow();
        p.endTable();
        p.endObject();
    };
    EXPECT_EQ(json(render), QByteArray("{\n"
                                       "  \"inner\": {\n"
                                       "    \"list\": [\n"
                                       "      {\"deep\": {\"n\": 1}, \"none\": null},\n"
                                       "      []\n"
                                       "    ]\n"
                                       "  },\n"
                                       "  \"rows\": [\n"
                                       "    {\"a\": 1, \"sub\": {\"b\": 2}}\n"
                                       "  ]\n"
                                       "}\n"));
    // Only the table reaches the text, because none of the other fields has a label.
    EXPECT_EQ(text(render), QByteArray("a  b\n1  +2\n"));
}

TEST(PrinterTest, JsonEscapesWhatTextKeepsAsIs)
{
    const QString name = QStringLiteral("a\"b\\c\nd\te<f>&g") + QChar(0x01) + QChar(0x2028) +
                         QStringLiteral("\u00e9");
    const auto render = [&](Printer &p) {
        p.beginObject();
        p.field("name", name, QStringLiteral("name"));
        p.endObject();
    };
    EXPECT_EQ(json(render),
              QByteArray("{\n  \"name\": \"a\\\"b\\\\c\\nd\\te\\u003cf\\u003e\\u0026g\\u0001\\u2028"
                         "\xc3\xa9\"\n}\n"));
    EXPECT_EQ(text(render), (QStringLiteral("name: ") + name + QLatin1Char('\n')).toUtf8());
}

TEST(PrinterTest, ValuesAndLabelLayout)
{
    const auto render = [](Printer &p) {
        // Labels are padded to 6 and followed by one space, so "big" is followed by four spaces. A
        // longer label such as "longer label" is not cut and gets only the separator. The layout
        // is set before any field is printed.
        p.setLabelLayout(6, QStringLiteral(" "));
        p.beginObject();
        // This value lies beyond 2^53, where a double can no longer hold every integer; both forms
        // keep every digit.
        p.field("big", Q_INT64_C(-9007199254740993), QStringLiteral("big"));
        // A raw number is written as given, so the trailing zero of 12.50 survives in both forms.
        p.field("pct", FieldValue::rawNumber("12.50"), QStringLiteral("pct"));
        p.field("off", false, QStringLiteral("off"));
        // A null value prints as nothing in the text, but the label and its padding remain.
        p.field("none", FieldValue(), QStringLiteral("none"));
        // The fourth argument replaces the value in the text. The JSON prints the char 'A' as the
        // number 65.
        p.field("long", 'A', QStringLiteral("longer label"), QStringLiteral("x"));
        p.endObject();
    };
    EXPECT_EQ(text(render), QByteArray("big    -9007199254740993\n"
                                       "pct    12.50\n"
                                       "off    false\n"
                                       "none   \n"
                                       "longer label x\n"));
    EXPECT_EQ(json(render), QByteArray("{\n"
                                       "  \"big\": -9007199254740993,\n"
                                       "  \"pct\": 12.50,\n"
                                       "  \"off\": false,\n"
                                       "  \"none\": null,\n"
                                       "  \"long\": 65\n"
                                       "}\n"));
}

} // namespace
