// initdat fmt: one page file formatted on standard output, byte for byte;
// --check lists the files whose layout would change, for hooks. No file it
// reads is ever written.
#include "testproject.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A page laid out badly in every way the formatter mends, with text that is
// not ASCII, a carriage return line end and a line the checker rejects.
const QByteArray messyPage = "// Kessel \xc3\xa9tage 1  \n"
                             "  VB0\t1 ,2,,3   // drei  Bytes \n"
                             "VB4 \"a, b\"   'c d'\r\n"
                             "\t\n"
                             "VW10 16#1234,-5\n"
                             "foo   1.5.2\n";
// The formatter's output for messyPage: trailing blanks go, the first word is followed by exactly
// four spaces ("VB0" and "VW10" alike, so no column is kept), values are joined by ", " and the
// empty one in "1 ,2,,3" is dropped, one space precedes "//" while the spaces inside the comment
// stay, the CRLF line keeps its CR, the tab-only line becomes empty, and the rejected "foo" line
// is still laid out.
const QByteArray messyFormatted = "// Kessel \xc3\xa9tage 1\n"
                                  "VB0    1, 2, 3 // drei  Bytes\n"
                                  "VB4    \"a, b\", 'c d'\r\n"
                                  "\n"
                                  "VW10    16#1234, -5\n"
                                  "foo    1.5.2\n";

// Page files whose bytes and modification time are remembered, so that a
// test can tell whether anything wrote to them.
class PageFiles
{
public:
    // Writes the file, sets its modification time back to m_old and records the bytes under the
    // full path, which it returns; adding a name twice overwrites its record.
    QString add(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed first so the written bytes are flushed before the time is set; a later flush
        // would stamp the file with the current time again.
        file.close();
        // An old time, so that any write shows as a new one.
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(m_old, QFileDevice::FileModificationTime));
        m_bytes.insert(path, bytes);
        return path;
    }

    // Checks both bytes and time, because a tool that rewrote a file with identical bytes would
    // pass a byte comparison alone.
    void expectUntouched() const
    {
        for (auto it = m_bytes.constBegin(); it != m_bytes.constEnd(); ++it) {
            EXPECT_EQ(readFile(it.key()), it.value()) << it.key().toStdString();
            EXPECT_EQ(QFileInfo(it.key()).lastModified(), m_old) << it.key().toStdString();
        }
    }

    // Only builds the path; the file is not created, so it can name a missing file.
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

private:
    // The files live as long as this object and go with the temporary directory.
    QTemporaryDir m_dir;
    QMap<QString, QByteArray> m_bytes;
    // A fixed past moment: any write during the test sets the current time, which differs from it.
    const QDateTime m_old = QDateTime::fromSecsSinceEpoch(1000000000);
};

TEST(CliFmt, PrintsTheFormattedFileByteForByte)
{
    PageFiles files;
    const QString page = files.add(QStringLiteral("page.txt"), messyPage);
    // The whole of standard output must equal messyFormatted, with nothing on standard error.
    const CliResult result = runCli({"fmt", page});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, messyFormatted);
    EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
    files.expectUntouched();
}

TEST(CliFmt, StandardInputLikeAFile)
{
    const CliResult result = runCli({"fmt", "-"}, messyPage);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, messyFormatted);
    EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
}

TEST(CliFmt, ByteOrderMarkAndMissingFinalLineFeedKept)
{
    PageFiles files;
    // The byte order mark stays first and no line feed is added after "VB1\t2", whose tab becomes
    // the four spaces.
    const QString page = files.add(QStringLiteral("page.txt"), "\xef\xbb\xbfVB0  1\nVB1\t2");
    const CliResult result = runCli({"fmt", page});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(hexBytes(result.out), hexBytes("\xef\xbb\xbfVB0    1\nVB1    2"));
    files.expectUntouched();
}

TEST(CliFmt, CheckListsTheFilesThatWouldChange)
{
    PageFiles files;
    const QString clean = files.add(QStringLiteral("clean.txt"), messyFormatted);
    const QString messy = files.add(QStringLiteral("messy.txt"), messyPage);
    const QString trailing = files.add(QStringLiteral("trailing blank.txt"), "VB0    1 \n");
    const QString empty = files.add(QStringLiteral("empty.txt"), "");
    struct Case {
        QStringList files;
        int exitCode;
        QByteArray out;
    };
    // The exit code is 1 when any file would change; changed paths are printed raw, one per line,
    // in argument order, clean ones skipped, and an empty file counts as formatted.
    const Case cases[] = {
        {{clean}, 0, ""},
        {{clean, empty}, 0, ""},
        {{messy}, 1, messy.toUtf8() + "\n"},
        {{trailing, clean, messy}, 1, trailing.toUtf8() + "\n" + messy.toUtf8() + "\n"},
    };
    for (const Case &c : cases) {
        const CliResult result = runCli(QStringList{"fmt", "--check"} + c.files);
        const std::string what = c.files.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode) << what;
        EXPECT_EQ(result.out, c.out) << what;
        EXPECT_TRUE(result.err.isEmpty()) << what << ": " << result.err.constData();
    }
    files.expectUntouched();
}

TEST(CliFmt, CheckReadsStandardInput)
{
    // Standard input is listed under the name "-".
    const CliResult changed = runCli({"fmt", "--check", "-"}, messyPage);
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_EQ(changed.out, QByteArray("-\n"));
    const CliResult unchanged = runCli({"fmt", "--check", "-"}, messyFormatted);
    EXPECT_EQ(unchanged.exitCode, 0);
    EXPECT_TRUE(unchanged.out.isEmpty()) << unchanged.out.constData();
}

TEST(CliFmt, UnreadableFilesAreReportedAndPrintNothing)
{
    PageFiles files;
    const QString latin1 = files.add(QStringLiteral("latin1.txt"), "VB0 1\n// K\xe9tage\n");
    const QString missing = files.path(QStringLiteral("missing.txt"));
    struct Case {
        QString file;
        QByteArray message;
    };
    // Each message is "initdat: fmt: <name>: <reason>", with lines counted from 1.
    const Case cases[] = {
        {latin1, "initdat: fmt: " + latin1.toUtf8() + ": line 2 is not valid UTF-8\n"},
        {missing,
         "initdat: fmt: " + missing.toUtf8() + ": cannot read: No such file or directory\n"},
    };
    for (const Case &c : cases) {
        const CliResult result = runCli({"fmt", c.file});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
        EXPECT_EQ(result.err, c.message);
    }
    const CliResult fromStdin = runCli({"fmt", "-"}, QByteArray("VB0 1\n\xc3("));
    EXPECT_EQ(fromStdin.exitCode, 1);
    EXPECT_TRUE(fromStdin.out.isEmpty());
    EXPECT_EQ(fromStdin.err,
              QByteArray("initdat: fmt: standard input: line 2 is not valid UTF-8\n"));
    files.expectUntouched();
}

// With --check, a file that cannot be read fails the check, and the other
// files are still checked.
TEST(CliFmt, CheckGoesOnPastAnUnreadableFile)
{
    PageFiles files;
    const QString latin1 = files.add(QStringLiteral("latin1.txt"), "VB0 1\xe9\n");
    const QString messy = files.add(QStringLiteral("messy.txt"), messyPage);
    const QString clean = files.add(QStringLiteral("clean.txt"), messyFormatted);
    // Two orders: an unreadable file before a messy one, which is still listed, and after a clean
    // one, where the read error alone gives exit code 1.
    for (const QStringList &order : {QStringList{latin1, messy}, QStringList{clean, latin1}}) {
        const CliResult result = runCli(QStringList{"fmt", "--check"} + order);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, order.contains(messy) ? messy.toUtf8() + "\n" : QByteArray());
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_TRUE(result.err.contains("latin1.txt: line 1 is not valid UTF-8"))
            << result.err.constData();
    }
    files.expectUntouched();
}

TEST(CliFmt, UsageErrors)
{
    PageFiles files;
    const QString a = files.add(QStringLiteral("a.txt"), messyPage);
    const QString b = files.add(QStringLiteral("b.txt"), messyPage);
    // Missing file, two files without --check, "-" twice and an unknown option all exit with 2,
    // apart from the 1 of failed checks and reads.
    const QList<QStringList> cases = {
        {"fmt"},
        {"fmt", a, b},
        {"fmt", "--check", "-", "-"},
        {"fmt", "--in-place", a},
    };
    for (const QStringList &arguments : cases) {
        // Every case gets input, so one that reads standard input does not wait for it.
        const CliResult result = runCli(arguments, messyPage);
        const std::string what = arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(result.exitCode, 2) << what;
        EXPECT_TRUE(result.out.isEmpty()) << what << ": " << result.out.constData();
        EXPECT_TRUE(isOneErrorLine(result)) << what;
    }
    const CliResult several = runCli({"fmt", a, b});
    // The error for several files points at --check.
    EXPECT_TRUE(several.err.contains("--check")) << several.err.constData();
    files.expectUntouched();
}

// A redirection of standard output to the file being read: nothing is
// added to it, and the user is told.
TEST(CliFmt, RefusesToPrintIntoTheFileItReads)
{
    PageFiles files;
    const QString page = files.add(QStringLiteral("page.txt"), messyPage);
    // "$0" is the program and "$1" the page; ">>" appends, so the page keeps its bytes unless the
    // tool writes into it, which expectUntouched would show.
    for (const QString &script : {QStringLiteral("exec \"$0\" fmt \"$1\" >>\"$1\""),
                                  QStringLiteral("exec \"$0\" fmt --check \"$1\" >>\"$1\"")}) {
        const CliResult result = runThroughShell(script, {page});
        EXPECT_EQ(result.exitCode, 1) << script.toStdString();
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_TRUE(result.err.contains("standard output is this file")) << result.err.constData();
    }
    files.expectUntouched();
}

} // namespace
