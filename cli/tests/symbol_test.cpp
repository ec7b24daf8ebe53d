// initdat symbol ... end to end: names a page line can use, CSV import with
// quoting and bad lines, and list output that import reads back.
#include "testproject.h"

#include <prjsymboloperator.h>

#include <QFile>
#include <QMap>
#include <QPair>

#include <gtest/gtest.h>

namespace {

// Writes bytes to a file in dir and returns its path; the QFile's destructor closes it on return,
// so the CLI reads the complete contents.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// name -> text and comment, for comparing a project's symbols as a whole.
QMap<QString, QPair<QString, QString>> symbolsOf(const TempProject &project)
{
    // Reads the project through getPrjGlobalSymbols rather than the CLI, so tests see what was
    // stored; QMap orders by name, so two projects compare equal whatever their storage order.
    QMap<QString, QPair<QString, QString>> symbols;
    for (const PrjSymbolEntry &entry : getPrjGlobalSymbols(project.path()))
        symbols.insert(entry.name, {entry.text, entry.comment});
    return symbols;
}

TEST(CliSymbol, SetListRm)
{
    TempProject project;
    const QString p = project.path();
    // The texts and comments include a negative number, a quoted string, commas and double quotes,
    // and one name is not ASCII.
    ASSERT_EQ(runCli({"symbol", "set", p, "Speed", "VW4"}).exitCode, 0);
    ASSERT_EQ(runCli({"symbol", "set", p, "Limit", "-5", "--comment", "lower, hard"}).exitCode, 0);
    ASSERT_EQ(runCli({"symbol", "set", p, "温度_1", "'AB'"}).exitCode, 0);
    ASSERT_EQ(
        runCli({"symbol", "set", p, "Greeting", "\"x, y\"", "--comment", "say \"hi\""}).exitCode,
        0);

    CliResult result = runCli({"symbol", "list", p});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.err.isEmpty());
    // list writes a header and one row per symbol sorted by name; a field with a comma or double
    // quote is quoted with its inner quotes doubled, and an empty comment leaves a trailing comma.
    EXPECT_EQ(QString::fromUtf8(result.out),
              QStringLiteral("name,text,comment\n"
                             "Greeting,\"\"\"x, y\"\"\",\"say \"\"hi\"\"\"\n"
                             "Limit,-5,\"lower, hard\"\n"
                             "Speed,VW4,\n"
                             "温度_1,'AB',\n"));

    // set replaces a symbol of the same name.
    ASSERT_EQ(runCli({"symbol", "set", p, "Speed", "VD8"}).exitCode, 0);
    EXPECT_EQ(symbolsOf(project).value(QStringLiteral("Speed")).first, QStringLiteral("VD8"));
    // Without --comment the comment stays; an empty one clears it.
    ASSERT_EQ(runCli({"symbol", "set", p, "Limit", "7"}).exitCode, 0);
    EXPECT_EQ(symbolsOf(project).value(QStringLiteral("Limit")),
              qMakePair(QStringLiteral("7"), QStringLiteral("lower, hard")));
    ASSERT_EQ(runCli({"symbol", "set", p, "Limit", "7", "--comment", ""}).exitCode, 0);
    EXPECT_EQ(symbolsOf(project).value(QStringLiteral("Limit")),
              qMakePair(QStringLiteral("7"), QString()));

    // rm is run twice: the second finds no Speed, exits 1 with one error line and leaves Greeting,
    // Limit and 温度_1.
    result = runCli({"symbol", "rm", p, "Speed"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(symbolsOf(project).contains(QStringLiteral("Speed")));
    result = runCli({"symbol", "rm", p, "Speed"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(result));
    EXPECT_EQ(symbolsOf(project).size(), 3);
}

TEST(CliSymbol, NamesAPageLineCanUse)
{
    TempProject project;
    const struct {
        QString name;
        bool accepted;
    } cases[] = {
        {"Speed", true},
        {"_x9", true},
        {"a_B_3", true},
        {QStringLiteral("温度"), true},
        {QStringLiteral("x\u4E00\u9FA5"), true},
        {"Ab:c", false}, // a page line cuts the token at the colon
        {"9lives", false},
        {"", false},
        {"two words", false},
        {"a-b", false},
        {"a.b", false},
        {QStringLiteral("Größe"), false},
        {QStringLiteral("\u9FA6x"), false}, // just past the ideograph range
        {"'AB'", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // "--" ends option parsing, so an empty name or one with a leading dash still arrives as
        // the name argument.
        const CliResult result = runCli({"symbol", "set", project.path(), "--", c.name, "1"});
        EXPECT_EQ(result.exitCode, c.accepted ? 0 : 1);
        EXPECT_EQ(symbolsOf(project).contains(c.name), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(isOneErrorLine(result));
        }
    }
}

TEST(CliSymbol, EmptyTextRefused)
{
    TempProject project;
    // Text that is empty or only spaces is refused, and nothing is stored.
    for (const char *text : {"", "  "}) {
        const CliResult result = runCli({"symbol", "set", project.path(), "S", text});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(result));
    }
    EXPECT_TRUE(symbolsOf(project).isEmpty());
}

TEST(CliSymbolImport, QuotedFieldsImport)
{
    TempProject project;
    // The file starts with a UTF-8 byte order mark and mixes CRLF and LF; rows may omit the
    // comment, quote fields holding commas, quotes or line breaks, and the last row has no line
    // break.
    const QByteArray csv = "\xEF\xBB\xBFname,text,comment\r\n"
                           "Speed,VW4,motor speed\r\n"
                           "Code,'AB'\r\n"
                           "Pair,\"x, y\",\"comma, inside\"\r\n"
                           "Quoted,\"\"\"x, y\"\"\",\"he said \"\"go\"\"\"\n"
                           "  Spaced  ,  100  , kept inside \n"
                           "\n"
                           "Multi,\"1\",\"line one\nline two\"\n"
                           "Minus,-5";
    const QString file = writeFile(project.dir(), QStringLiteral("symbols.csv"), csv);
    const CliResult result = runCli({"symbol", "import", project.path(), file});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    // A successful import prints nothing.
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.isEmpty());

    // Unquoted fields lose their surrounding spaces, the blank line adds nothing, a quoted line
    // break stays in the comment, and a missing comment becomes empty.
    QMap<QString, QPair<QString, QString>> expected;
    expected.insert("Speed", {"VW4", "motor speed"});
    expected.insert("Code", {"'AB'", ""});
    expected.insert("Pair", {"x, y", "comma, inside"});
    expected.insert("Quoted", {"\"x, y\"", "he said \"go\""});
    expected.insert("Spaced", {"100", "kept inside"});
    expected.insert("Multi", {"1", "line one\nline two"});
    expected.insert("Minus", {"-5", ""});
    EXPECT_EQ(symbolsOf(project), expected);
}

TEST(CliSymbolImport, ListOutputImportsBack)
{
    TempProject source;
    // Values that need quoting: a doubled quote, outer spaces with commas and quotes, a comma, and
    // a line break.
    ASSERT_TRUE(setPrjGlobalSymbol(source.path(), "A", "\"q\"\"", " lead, and \"quotes\" "));
    ASSERT_TRUE(setPrjGlobalSymbol(source.path(), "B", "'x, y'", ""));
    ASSERT_TRUE(setPrjGlobalSymbol(source.path(), QStringLiteral("中"), "VB0", "two\nlines"));
    const CliResult listed = runCli({"symbol", "list", source.path()});
    ASSERT_EQ(listed.exitCode, 0);

    TempProject target;
    // The list output is fed to import on standard input through "-".
    const CliResult imported = runCli({"symbol", "import", target.path(), "-"}, listed.out);
    ASSERT_EQ(imported.exitCode, 0) << imported.err.constData();
    // The round trip must keep every name, text and comment, including the outer spaces of A's
    // comment, which survive because that field is quoted.
    EXPECT_EQ(symbolsOf(target), symbolsOf(source));
}

// A bad line names the file and its line and imports nothing, not even the
// good lines before it.
TEST(CliSymbolImport, BadLineIsReportedAndNothingImported)
{
    const struct {
        const char *what;
        QByteArray csv;
        const char *where;
    } cases[] = {
        {"too few fields", "name,text\nGood,1\nBad\n", ":3: "},
        {"too many fields", "name,text\nGood,1\nBad,1,c,extra\n", ":3: "},
        {"colon in name", "name,text\nGood,1\n\nBad:x,1\n", ":4: "},
        {"name starts with digit", "name,text\nGood,1\n1st,1\n", ":3: "},
        {"empty text", "name,text\nGood,1\nBad,\n", ":3: "},
        {"duplicate name", "name,text\nGood,1\nOther,2\nGood,3\n", ":4: "},
        {"unclosed quote", "name,text\nGood,1\nBad,\"open\nstill open\n", ":3: "},
        {"text after closing quote", "name,text\nGood,\"1\"x\n", ":2: "},
        {"line count after a quoted line break", "name,text\nA,\"1\n2\"\nB,\"x\"y\n", ":4: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh project for each case, with one symbol set beforehand.
        TempProject project;
        ASSERT_TRUE(project.setSymbol(QStringLiteral("Existing"), QStringLiteral("VW0")));
        const QString file = writeFile(project.dir(), QStringLiteral("s.csv"), c.csv);
        const CliResult result = runCli({"symbol", "import", project.path(), file});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_TRUE(result.err.contains((file + QLatin1String(c.where)).toUtf8()))
            << result.err.constData();
        // Only the symbol set beforehand remains, so a failed import neither adds rows nor drops
        // what was there.
        EXPECT_EQ(symbolsOf(project).keys(), QStringList({"Existing"}));
    }
}

TEST(CliSymbolImport, UnreadableOrEmptyFile)
{
    TempProject project;
    // A missing file, an empty one without a header, and one holding a byte 0xE4 that is not valid
    // UTF-8 each exit 1 with one error line naming the file.
    const QString empty = writeFile(project.dir(), QStringLiteral("empty.csv"), QByteArray());
    const QString latin1 =
        writeFile(project.dir(), QStringLiteral("l1.csv"), "name,text\nA,'\xE4'\n");
    for (const QString &file : {project.dir() + QStringLiteral("/none.csv"), empty, latin1}) {
        SCOPED_TRACE(file.toStdString());
        const CliResult result = runCli({"symbol", "import", project.path(), file});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_TRUE(result.err.contains(file.toUtf8()));
    }
    // A header alone imports nothing and succeeds.
    const QString header = writeFile(project.dir(), QStringLiteral("h.csv"), "name,text,comment\n");
    EXPECT_EQ(runCli({"symbol", "import", project.path(), header}).exitCode, 0);
    EXPECT_TRUE(symbolsOf(project).isEmpty());
}

} // namespace
