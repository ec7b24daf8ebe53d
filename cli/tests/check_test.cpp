// initdat check and initdat compile --format gcc|json: every error with its
// file (or page), line, column and token, in the forms editors and CI read.
#include "testproject.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A temporary directory of page and symbol files for one test; add writes the bytes exactly as
// given and returns the full path, which the expected output then uses as the file name. The
// directory and its files are removed with the object.
class PageFiles
{
public:
    QString add(const QString &name, const QByteArray &text)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        // EXPECT rather than ASSERT, since an ASSERT macro cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// A page with one fault of each first-pass kind, and a comment and blanks
// before the tokens so that columns are not just token positions.
const QByteArray faultyPage = "VB0 1, 2, 3   // fine\n"
                              "VB3 1.5.2 // syntax\n"
                              "  VW10\t70000\n"
                              "foo 1\n"
                              "VB20 Limit:max, a\"b\n"
                              "VB30 'abc' 300\n";

TEST(CliCheck, GccLinesForAPageWithSeveralFaults)
{
    PageFiles files;
    const QString page = files.add(QStringLiteral("page.txt"), faultyPage);
    const QString symbols =
        files.add(QStringLiteral("symbols.csv"), "name,text,comment\nLimit,100,\n");
    const CliResult result = runCli({"check", "--symbols", symbols, "--plc", "GENERIC:100", page});
    // Exit code 1 means the pages were read but have faults, as against 2 for a usage error.
    EXPECT_EQ(result.exitCode, 1);
    const QString p = page;
    EXPECT_EQ(QString::fromUtf8(result.out),
              p + ":2:5: error: ERROR 2772:Illegal syntax for the Data Page entry.\n" + p +
                  ":3:8: error: ERROR 2773:The value is the wrong size for the address "
                  "specified.\n" +
                  p + ":4:1: error: ERROR 2779:Undefined global symbol.\n" + p +
                  ":5:17: error: ERROR 2772:Illegal syntax for the Data Page entry.\n" + p +
                  ":6:12: error: ERROR 2773:The value is the wrong size for the address "
                  "specified.\n");
    EXPECT_EQ(result.err, QByteArray("initdat: Block Size = 0 (bytes), 5 errors.\n"));
}

// json form: the same five faults as one document on standard output, with the block-size notice
// inside it, so standard error stays empty. Each diagnostic gives the path as both file and page
// and carries the offending token.
TEST(CliCheck, JsonForAPageWithSeveralFaults)
{
    PageFiles files;
    const QString page = files.add(QStringLiteral("page.txt"), faultyPage);
    const QString symbols =
        files.add(QStringLiteral("symbols.csv"), "name,text,comment\nLimit,100,\n");
    const CliResult result =
        runCli({"check", "--format", "json", "--symbols", symbols, "--plc", "GENERIC:100", page});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
    // QString::arg replaces both occurrences of %1 with the page path.
    const QString f = QStringLiteral("\"file\": \"%1\", \"page\": \"%1\"").arg(page);
    const QString expected =
        QStringLiteral("{\n"
                       "  \"diagnostics\": [\n"
                       "    {%1, \"line\": 2, \"column\": 5, \"byteColumn\": 5, \"code\": 2772, "
                       "\"message\": \"ERROR "
                       "2772:Illegal syntax for the Data Page entry.\", \"token\": \"1.5.2\"},\n"
                       "    {%1, \"line\": 3, \"column\": 8, \"byteColumn\": 8, \"code\": 2773, "
                       "\"message\": \"ERROR "
                       "2773:The value is the wrong size for the address specified.\", \"token\": "
                       "\"70000\"},\n"
                       "    {%1, \"line\": 4, \"column\": 1, \"byteColumn\": 1, \"code\": 2779, "
                       "\"message\": \"ERROR "
                       "2779:Undefined global symbol.\", \"token\": \"foo\"},\n"
                       "    {%1, \"line\": 5, \"column\": 17, \"byteColumn\": 17, \"code\": 2772, "
                       "\"message\": \"ERROR "
                       "2772:Illegal syntax for the Data Page entry.\", \"token\": \"a\\\"b\"},\n"
                       "    {%1, \"line\": 6, \"column\": 12, \"byteColumn\": 12, \"code\": 2773, "
                       "\"message\": \"ERROR "
                       "2773:The value is the wrong size for the address specified.\", \"token\": "
                       "\"300\"}\n"
                       "  ],\n"
                       "  \"notices\": [\n"
                       "    \"Block Size = 0 (bytes), 5 errors.\"\n"
                       "  ],\n"
                       "  \"summary\": {\"success\": false, \"blockSize\": 0, \"errorCount\": 5}\n"
                       "}\n")
            .arg(f);
    EXPECT_EQ(QString::fromUtf8(result.out), expected);

    // The exact text is compared above; parsing it back checks that the quote inside a"b is
    // escaped so the token reads back whole.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray diagnostics = document.object().value("diagnostics").toArray();
    ASSERT_EQ(diagnostics.size(), 5);
    EXPECT_EQ(diagnostics.at(3).toObject().value("token").toString(), QStringLiteral("a\"b"));
}

// The files are the pages of one project, in argument order: overlaps and
// range errors across files are found in the second pass.
TEST(CliCheck, SecondPassAcrossFiles)
{
    PageFiles files;
    // In a.txt VW0 writes bytes 0 and 1 and VB8 1, 2, 3 writes bytes 8 to 10; GENERIC:10 holds
    // bytes 0 to 9, so byte 10 is out of range, and b.txt's VB1 writes byte 1 a second time.
    const QString a = files.add(QStringLiteral("a.txt"), "VW0 16#1234\nVB8 1, 2, 3\n");
    const QString b = files.add(QStringLiteral("b.txt"), "// b\nVB1 7\n");
    const CliResult result = runCli({"check", "--plc", "GENERIC:10", a, b});
    EXPECT_EQ(result.exitCode, 1);
    const QList<QByteArray> lines = result.out.split('\n');
    // Three error lines plus the empty piece after the final line feed.
    ASSERT_EQ(lines.size(), 4) << result.out.constData();
    EXPECT_TRUE(lines[0].startsWith(a.toUtf8() + ":2:")) << lines[0].constData();
    EXPECT_TRUE(
        lines[0].endsWith("ERROR 2771:The address is not valid for the PLC type selected."));
    EXPECT_TRUE(lines[1].startsWith(a.toUtf8() + ":1:")) << lines[1].constData();
    EXPECT_TRUE(lines[1].endsWith("ERROR 2770:The address specified has already been assigned "
                                  "a value."));
    EXPECT_TRUE(lines[2].startsWith(b.toUtf8() + ":2:5: error: ERROR 2770:"))
        << lines[2].constData();

    // Without the overlap the same files are clean; nothing is printed.
    const QString c = files.add(QStringLiteral("c.txt"), "VB2 7\n");
    // c.txt writes byte 2, which neither VW0 nor VB8 uses, and GENERIC:100 also holds byte 10.
    const CliResult clean = runCli({"check", "--plc", "GENERIC:100", a, c});
    EXPECT_EQ(clean.exitCode, 0) << clean.out.constData();
    EXPECT_TRUE(clean.out.isEmpty());
    EXPECT_TRUE(clean.err.isEmpty());
    const CliResult json = runCli({"check", "--format", "json", "--plc", "GENERIC:100", a, c});
    EXPECT_EQ(json.exitCode, 0);
    const QJsonObject summary =
        QJsonDocument::fromJson(json.out).object().value("summary").toObject();
    EXPECT_EQ(summary.value("success").toBool(), true);
    // 11 is one past the highest byte written, byte 10.
    EXPECT_EQ(summary.value("blockSize").toInt(), 11);
    EXPECT_EQ(summary.value("errorCount").toInt(), 0);
}

TEST(CliCheck, DefaultPlcIsTheLargestVMemory)
{
    PageFiles files;
    const QString page = files.add(QStringLiteral("p.txt"), "VB65535 1\n");
    EXPECT_EQ(runCli({"check", page}).exitCode, 0);
    const CliResult beyond = runCli({"check", files.add(QStringLiteral("q.txt"), "VB65536 1\n")});
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_TRUE(beyond.out.contains(":1:1: error: ERROR 2771:")) << beyond.out.constData();
}

// --symbols reads the header as 'symbol import' does: any case, blanks
// around the names.
TEST(CliCheck, SymbolsHeaderInAnyCase)
{
    PageFiles files;
    const QString page = files.add(QStringLiteral("p.txt"), "Speed 5\n");
    // The header has blanks, mixed case and no comment column; Speed stands for VW10, so the page
    // line Speed 5 is clean.
    const QString symbols = files.add(QStringLiteral("s.csv"), " Name , TEXT \nSpeed,VW10\n");
    const CliResult result = runCli({"check", "--symbols", symbols, page});
    EXPECT_EQ(result.exitCode, 0) << result.out.constData() << result.err.constData();
    EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
}

// --plc names a V memory: GENERIC only with its size as the version.
TEST(CliCheck, PlcThatNamesNoVMemorySaysWhatIsNeeded)
{
    PageFiles files;
    const QString page = files.add(QStringLiteral("p.txt"), "VB0 1\n");
    // Each case is a usage error: exit code 2 and one line on standard error, "initdat: check: "
    // then the message and a pointer to the command's help. The type is echoed as typed, so
    // "generic:" yields "generic needs a version".
    const struct {
        const char *plc;
        const char *message;
    } cases[] = {
        {"GENERIC", "GENERIC needs a version, its V memory size in bytes: --plc GENERIC:65536"},
        {"generic:", "generic needs a version, its V memory size in bytes: --plc generic:65536"},
        {"GENERIC:64k", "'GENERIC:64k': the version of GENERIC is its V memory size in bytes, a "
                        "decimal number such as 65536 (--plc GENERIC:65536)"},
        {"NOPE:1", "unknown PLC type 'NOPE:1' (known: BASIC, STANDARD, EXTENDED, LARGE, GENERIC)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plc);
        const CliResult result = runCli({"check", "--plc", c.plc, page});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err,
                  QByteArray("initdat: check: ") + c.message + " (see 'initdat check --help')\n");
    }
    // GENERIC:1 is accepted since VB0 is its single byte, and a known type name is matched in any
    // case.
    EXPECT_EQ(runCli({"check", "--plc", "GENERIC:1", page}).exitCode, 0);
    EXPECT_EQ(runCli({"check", "--plc", "large", page}).exitCode, 0);
}

TEST(CliCheck, UsageAndInputFaults)
{
    PageFiles files;
    const QString page = files.add(QStringLiteral("p.txt"), "VB0 1\n");
    // Each list is a usage fault: no page file, a format check refuses, an unknown PLC type,
    // standard input named for two inputs, or an unknown format after the file.
    for (const QStringList &args :
         {QStringList{"check"}, QStringList{"check", "--format", "list", page},
          QStringList{"check", "--format", "xml", page},
          QStringList{"check", "--plc", "NOPE", page}, QStringList{"check", "-", page, "-"},
          QStringList{"check", "--symbols", "-", "-"},
          QStringList{"compile", page, "--format", "xml"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult result = runCli(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(isOneErrorLine(result));
    }
    // Faults in the input files end with exit code 1, one error line that names the file (and the
    // line where there is one), and nothing on standard output.
    const QString badUtf8 = files.add(QStringLiteral("bad.txt"), "VB0 1\nVB1 \xC3\x28\n");
    const QString badCsv = files.add(QStringLiteral("bad.csv"), "name,text\nSpeed,\"VW0\n");
    const QString addressCsv = files.add(QStringLiteral("vb.csv"), "name,text\nVB7,VW0\n");
    const struct {
        QStringList args;
        QString where;
    } cases[] = {
        {{"check", files.dir() + QStringLiteral("/missing.txt")}, QStringLiteral("missing.txt")},
        {{"check", page, badUtf8}, badUtf8 + QStringLiteral(":2: not valid UTF-8")},
        {{"check", "--symbols", badCsv, page}, badCsv + QStringLiteral(":2: ")},
        // Such a symbol would move every value written at VB7.
        {{"check", "--symbols", addressCsv, page},
         addressCsv + QStringLiteral(":2: 'VB7' has the form of a V address")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult result = runCli(c.args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_TRUE(result.err.contains(c.where.toUtf8())) << result.err.constData();
        EXPECT_TRUE(result.out.isEmpty());
    }
}

// compile --format reports what the list reports, with columns, and writes
// the same block.
TEST(CliCompileFormat, SameErrorsAsTheListWithColumns)
{
    // Page DATA 1 holds the five faults and DATA2 one more, six errors in all; the blank in DATA 1
    // shows that gcc form puts the page name where a file path would go.
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA 1"), QString::fromUtf8(faultyPage)));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA2"), QStringLiteral("VB0 junk!")));
    const CliResult list = runCli({"compile", project.path()});
    const CliResult gcc = runCli({"compile", project.path(), "--format", "gcc"});
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_EQ(gcc.exitCode, 1);
    // The list form spreads its lines over standard output and standard error, so both are joined;
    // it has one line more than gcc form, and the loop compares only the first six, in order.
    QList<QByteArray> listed = (list.out + list.err).split('\n');
    listed.removeAll(QByteArray());
    QList<QByteArray> reported = gcc.out.split('\n');
    reported.removeAll(QByteArray());
    ASSERT_EQ(reported.size(), 6) << gcc.out.constData();
    ASSERT_EQ(listed.size(), reported.size() + 1) << (list.out + list.err).constData();
    for (int i = 0; i < reported.size(); ++i) {
        // "Init V Data Page NAME:line N,MESSAGE" against "NAME:N:COLUMN: error: MESSAGE".
        const QByteArray message = listed[i].mid(listed[i].indexOf(",ERROR ") + 1);
        EXPECT_TRUE(reported[i].endsWith(": error: " + message)) << reported[i].constData();
        EXPECT_TRUE(listed[i].startsWith("Init V Data Page " +
                                         reported[i].left(reported[i].indexOf(':')) + ":line "))
            << listed[i].constData() << " / " << reported[i].constData();
    }
    EXPECT_TRUE(reported[0].startsWith("DATA 1:2:5: error: ")) << reported[0].constData();
    EXPECT_TRUE(reported[5].startsWith("DATA2:1:5: error: ")) << reported[5].constData();
    EXPECT_EQ(gcc.err, QByteArray("initdat: Block Size = 0 (bytes), 6 errors.\n"));
}

TEST(CliCompileFormat, JsonOfACleanProjectAndTheSameBlock)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    // VW10 16#1234 writes bytes 10 and 11 and -5 the word at 12 and 13, so the block is 14 bytes,
    // one past byte 13.
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA1"), QStringLiteral("VW10 16#1234, -5")));
    // The page carries a password, yet compile reads it here without one being given.
    ASSERT_TRUE(project.setPassword(QStringLiteral("DATA1"), QStringLiteral("pw")));
    const QString listBlock = project.dir() + QStringLiteral("/list.blk");
    const QString jsonBlock = project.dir() + QStringLiteral("/json.blk");
    ASSERT_EQ(runCli({"compile", project.path(), "-o", listBlock}).exitCode, 0);
    const CliResult json = runCli({"compile", project.path(), "-o", jsonBlock, "--format", "json"});
    EXPECT_EQ(json.exitCode, 0) << json.err.constData();
    EXPECT_EQ(json.out, QByteArray("{\n"
                                   "  \"diagnostics\": [],\n"
                                   "  \"notices\": [\n"
                                   "    \"Block Size = 14 (bytes), 0 errors.\"\n"
                                   "  ],\n"
                                   "  \"summary\": {\"success\": true, \"blockSize\": 14, "
                                   "\"errorCount\": 0}\n"
                                   "}\n"));
    // json form writes to -o the same block bytes as the list form.
    EXPECT_EQ(hexBytes(readFile(jsonBlock)), hexBytes(readFile(listBlock)));

    // gcc form of a clean project prints nothing at all, not even the block-size notice.
    const CliResult gcc = runCli({"compile", project.path(), "-o", jsonBlock, "--format", "gcc"});
    EXPECT_EQ(gcc.exitCode, 0);
    EXPECT_TRUE(gcc.out.isEmpty());
    EXPECT_TRUE(gcc.err.isEmpty());
}

} // namespace
