// The comma-separated reader: records, fields and lines as written (quotes,
// doubled quotes, line breaks inside quotes, CRLF, empty fields), the first
// malformed record with its line, and the symbols file's checks in the
// order of the file.
#include "workflows/exchange/csvreader.h"
#include "workflows/exchange/symbolscsv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using initdat::CsvRecord;
using initdat::parseCsv;
using initdat::parseSymbolsCsv;

// Records as "line:field|field|..." with a null field shown as <null>.
std::string describe(const QList<CsvRecord> &records)
{
    std::string text;
    for (const CsvRecord &record : records) {
        if (!text.empty())
            text += " / ";
        text += std::to_string(record.line) + ":";
        for (int i = 0; i < record.fields.size(); ++i) {
            if (i > 0)
                text += "|";
            const QString &field = record.fields.at(i);
            // isNull separates an empty quoted field from an unquoted empty one, which is empty
            // but not null and prints as nothing. So "",x shows as <null>|x, while ,x shows as |x.
            text += field.isNull() ? "<null>" : field.toStdString();
        }
    }
    return text;
}

// Each case pairs an input with its records in describe's form. A record's number is the line it
// starts on, so in "line break inside quotes" the record after a two-line record is numbered 3,
// and blank lines still count.
TEST(CsvReader, ReadsRecordsFieldsAndLines)
{
    const struct {
        const char *what;
        const char *text;
        const char *records;
    } cases[] = {
        {"plain", "a,b,c\nd,e,f\n", "1:a|b|c / 2:d|e|f"},
        {"no final line end", "a,b", "1:a|b"},
        {"CRLF", "a,b\r\nc,d\r\n", "1:a|b / 2:c|d"},
        {"blanks trimmed unquoted", "  a ,\tb\t, c  \n", "1:a|b|c"},
        {"lone CR stays in a field", "a\rb,c\n", "1:a\rb|c"},
        {"CR at the end of a field is trimmed", "a\r,b\n", "1:a|b"},
        {"empty fields", ",,\n", "1:||"},
        {"trailing comma", "a,\n", "1:a|"},
        {"empty and blank lines give nothing", "\n  \na\n\r\n\t\nb\n", "3:a / 6:b"},
        {"quoted comma and doubled quote", "\"a,b\",\"say \"\"hi\"\"\"\n", "1:a,b|say \"hi\""},
        {"only a doubled quote", "\"\"\"\"\n", "1:\""},
        {"quoted blanks kept", "\" a \",b\n", "1: a |b"},
        {"blanks around quotes", "  \"a\"  ,b\n", "1:a|b"},
        {"empty quoted field is null", "\"\",x\n", "1:<null>|x"},
        {"a lone empty quoted field is a record", "\"\"\nx\n", "1:<null> / 2:x"},
        {"line break inside quotes", "\"a\nb\",c\nd\n", "1:a\nb|c / 3:d"},
        {"CRLF inside quotes kept", "\"a\r\nb\"\r\nc\n", "1:a\r\nb / 3:c"},
        {"quote inside an unquoted field", "a\"b,c\n", "1:a\"b|c"},
    };
    // SCOPED_TRACE tags any failure with the case's `what`. ASSERT_TRUE ends the whole test at the
    // first case the reader refuses and prints that case's error.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<CsvRecord> records;
        int line = 0;
        QString error;
        ASSERT_TRUE(parseCsv(QString::fromUtf8(c.text), &records, &line, &error))
            << error.toStdString();
        EXPECT_EQ(describe(records), c.records);
    }
}

TEST(CsvReader, ReportsTheFirstMalformedRecordWithItsLine)
{
    const struct {
        const char *what;
        const char *text;
        int line;
        const char *error;
    } cases[] = {
        {"unclosed quote", "a\nb,\"c\nd\n", 2, "a quoted field is not closed"},
        {"text after the closing quote", "a\n\"b\"c,d\n", 2,
         "unexpected text after a closing quote"},
        {"CR alone after the closing quote", "\"b\"\rc\n", 1,
         "unexpected text after a closing quote"},
        {"record starts after a quoted line break", "\"a\nb\",c\n\"d\"e\n", 3,
         "unexpected text after a closing quote"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<CsvRecord> records;
        int line = 0;
        QString error;
        // EXPECT rather than ASSERT, so every case is checked even after one fails.
        EXPECT_FALSE(parseCsv(QString::fromUtf8(c.text), &records, &line, &error));
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(error.toStdString(), c.error);
    }
}

// Round trip through csvField with a fixed second field x. An unquoted field would lose its edge
// blanks and a trailing CR, so getting " padded " and "trailing\r" back whole shows that csvField
// quotes such values.
TEST(CsvReader, WrittenFieldsReadBackAsTheyWere)
{
    const QStringList values = {
        QStringLiteral("plain"),      QStringLiteral("a,b"),         QStringLiteral("say \"x\""),
        QStringLiteral(" padded "),   QStringLiteral("two\nlines"),  QStringLiteral("cr\r\nlf"),
        QStringLiteral("\""),         QStringLiteral("Grüße, 東京"), QStringLiteral("tab\t"),
        QStringLiteral("trailing\r"),
    };
    QString text;
    for (const QString &value : values) {
        text += initdat::csvField(value) + QStringLiteral(",x\n");
    }
    QList<CsvRecord> records;
    int line = 0;
    QString error;
    ASSERT_TRUE(parseCsv(text, &records, &line, &error)) << error.toStdString();
    // One record per value: a line break inside a quoted value must not split it into two records.
    ASSERT_EQ(records.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values.at(i).toStdString());
        EXPECT_EQ(records.at(i).fields, QStringList({values.at(i), QStringLiteral("x")}));
    }
}

// A field written from its UTF-8 is the UTF-8 of the field written from its
// text: quotes where the text needs them (a separator, quote or line break
// anywhere, also past the first eight bytes, or white space at an end,
// Unicode's included), and bytes that are not UTF-8 as their text reads.
TEST(CsvWriter, Utf8FieldsAreWrittenAsTheirTexts)
{
    // The inputs include separators placed past the first sixteen and the first eight bytes, white
    // space at either end, a lone control byte, and byte runs that are not valid UTF-8, including
    // one cut short at the very end.
    const QByteArray values[] = {
        "",
        "plain",
        "a,b",
        "0123456789abcdef,",
        "0123456789abcdef\"quoted\" tail",
        "0123456789\n",
        "01234567\r",
        " padded",
        "padded\t",
        "\vvertical",
        "no\x01control",
        "\"",
        "Gr\xc3\xbc\xc3\x9f"
        "e, \xe6\x9d\xb1",
        "\xc2\xa0no-break space",
        "ideographic space\xe3\x80\x80",
        "bad \xff byte, here",
        "\xc3",
    };
    for (const QByteArray &value : values) {
        SCOPED_TRACE(value.toHex().toStdString());
        QByteArray written = "x,";
        initdat::appendCsvFieldUtf8(&written, value.constData(), value.size());
        // The two results are compared as hex, so a difference in an invisible byte such as CR
        // shows in the failure output. The expected side passes through QString::fromUtf8, so
        // invalid bytes count as that conversion reads them.
        EXPECT_EQ(
            written.toHex().toStdString(),
            ("x," + initdat::csvField(QString::fromUtf8(value)).toUtf8()).toHex().toStdString());
    }
}

// The reader on bytes takes exactly the files it can take as the text
// reader does, with the same symbols; every other file (one with a fault,
// names out of order, other bytes than ASCII) it leaves to the text reader.
TEST(SymbolsCsv, PlainReaderTakesOnlyWhatTheTextReaderTakesAlike)
{
    const struct {
        const char *what;
        const char *text;
        // True when parsePlainSymbolsCsv must accept the file. Among the false cases, the byte
        // order mark, the non-ASCII comment and the unsorted names are files that parseSymbolsCsv
        // still takes, so the byte reader turns down some good files as well as the bad ones.
        bool plain;
    } cases[] = {
        {"header only", "name,text,comment\n", true},
        {"two columns", "name,text\nA,1\nB,VW2\n", true},
        {"blanks, CRLF, empty lines", " Name , TEXT \r\n\r\n A ,\t1 ,c \r\n\n  \nB,2\n", true},
        {"quotes",
         "name,text,comment\nA,\"'A,B'\",\"say \"\"hi\"\", \"\"you\"\"\"\n"
         "B , \"2\" , \"\"\nC,3,\"two\nlines\"\nD,4,\"a\r\nb\"\n",
         true},
        {"quoted header", "\" name \",\"text\"\nA,1\n", true},
        {"no final line end", "name,text\nA,1,x", true},
        {"lone CR in a field", "name,text,comment\nA,1,x\ry\n", true},
        {"underscores and digits", "name,text\n_a1,1\nva,2\nvb,3\nvb1x,4\nvw,5\n", true},
        {"byte order mark", "\xef\xbb\xbfname,text\nA,1\n", false},
        {"other than ASCII", "name,text,comment\nA,1,\xc3\xa9\n", false},
        {"names out of order", "name,text\nB,1\nA,2\n", false},
        {"name twice", "name,text\nA,1\nA,2\n", false},
        {"address form", "name,text\nvW12,1\n", false},
        {"bad name", "name,text\n9x,1\n", false},
        {"blank text", "name,text\nA,\" \t\"\n", false},
        {"one field", "name,text\nA\n", false},
        {"four fields", "name,text\nA,1,\"\"\"\",\"\"\"\"\n", false},
        {"not closed", "name,text\nA,\"1\n", false},
        {"text after a quote", "name,text\nA,\"1\"2\n", false},
        {"wrong header", "name,value\nA,1\n", false},
        {"no header", "", false},
    };
    // For a false `plain` only the byte reader's refusal is checked; what the text reader reports
    // is covered by ReportsTheFirstFaultOfTheFile.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes(c.text);
        PrjSymbolTable table;
        EXPECT_EQ(initdat::parsePlainSymbolsCsv(bytes, &table), c.plain);
        if (!c.plain)
            continue;
        QList<PrjSymbolEntry> symbols;
        int line = 0;
        QString error;
        ASSERT_TRUE(parseSymbolsCsv(QString::fromUtf8(bytes), &symbols, &line, &error))
            << error.toStdString();
        // The entries are compared index by index, which relies on toEntries keeping file order;
        // every accepted case lists its names in ascending order.
        const QList<PrjSymbolEntry> plain = table.toEntries();
        ASSERT_EQ(plain.size(), symbols.size());
        for (int i = 0; i < symbols.size(); ++i) {
            EXPECT_EQ(plain.at(i).name, symbols.at(i).name);
            EXPECT_EQ(plain.at(i).text, symbols.at(i).text);
            // A missing or null comment is stored empty.
            EXPECT_EQ(plain.at(i).comment,
                      symbols.at(i).comment.isNull() ? QStringLiteral("") : symbols.at(i).comment);
        }
    }
}

TEST(SymbolsCsv, ReadsSymbolsInFileOrder)
{
    QList<PrjSymbolEntry> symbols;
    int line = 0;
    QString error;
    // A byte order mark is dropped; names come in any order; a missing
    // comment column gives a null comment, an empty one an empty comment.
    ASSERT_TRUE(parseSymbolsCsv(QStringLiteral("\uFEFFName , TEXT\nZeta,VW4\nAlpha,\"'A,B'\"\n"),
                                &symbols, &line, &error))
        << error.toStdString();
    ASSERT_EQ(symbols.size(), 2);
    EXPECT_EQ(symbols.at(0).name, QStringLiteral("Zeta"));
    EXPECT_EQ(symbols.at(1).text, QStringLiteral("'A,B'"));
    EXPECT_TRUE(symbols.at(0).comment.isNull());
    symbols.clear();
    ASSERT_TRUE(
        parseSymbolsCsv(QStringLiteral("name,text,comment\nA,1,\n"), &symbols, &line, &error));
    ASSERT_EQ(symbols.size(), 1);
    EXPECT_FALSE(symbols.at(0).comment.isNull());
    EXPECT_TRUE(symbols.at(0).comment.isEmpty());
}

// The first fault of the file is reported, whatever kind it is; a malformed
// record anywhere comes before any symbol's fault.
TEST(SymbolsCsv, ReportsTheFirstFaultOfTheFile)
{
    const struct {
        const char *what;
        const char *text;
        int line;
        const char *error;
    } cases[] = {
        {"no header", "", 1, "expected the header line name,text or name,text,comment"},
        {"only empty lines", "\n\n", 1, "expected the header line name,text or name,text,comment"},
        {"wrong header", "\nsymbol,value\n", 2,
         "expected the header line name,text or name,text,comment"},
        {"wrong header before a malformed record", "x,y\nA,\"1\"2\n", 2,
         "unexpected text after a closing quote"},
        {"field count", "name,text\nA,1\nB\n", 3,
         "expected name,text[,comment] but found 1 fields"},
        {"bad name", "name,text\nA,1\n9x,2\n", 3, "'9x' is not a symbol name a page line can use"},
        {"address form", "name,text\nvw12,1\n", 2,
         "'vw12' has the form of a V address and cannot be a symbol name"},
        {"blank text", "name,text\nA,\" \t\"\n", 2, "symbol 'A' has no text"},
        {"name twice, sorted around it", "name,text\nA,1\nB,2\nB,3\nC,4\n", 4,
         "symbol 'B' is already defined on line 3"},
        {"name twice, unsorted", "name,text\nZ,1\nA,2\n\nZ,3\n", 5,
         "symbol 'Z' is already defined on line 2"},
        {"name twice before a bad name", "name,text\nB,1\nA,2\nB,3\n9x,4\n", 4,
         "symbol 'B' is already defined on line 2"},
        {"bad name before a name twice", "name,text\nB,1\n9x,2\nB,3\n", 3,
         "'9x' is not a symbol name a page line can use"},
        {"blank text of a name twice", "name,text\nB,1\nB,\n", 3, "symbol 'B' has no text"},
        {"malformed record after a bad name", "name,text\n9x,1\nA,\"2\n", 3,
         "a quoted field is not closed"},
        {"malformed record after a name twice", "name,text\nB,1\nB,2\nA,\"2\"x\n", 4,
         "unexpected text after a closing quote"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<PrjSymbolEntry> symbols;
        int line = 0;
        QString error;
        // The symbols list may hold a partial read after failure; only the line and message are
        // checked.
        EXPECT_FALSE(parseSymbolsCsv(QString::fromUtf8(c.text), &symbols, &line, &error));
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(error.toStdString(), c.error);
    }
}

} // namespace
