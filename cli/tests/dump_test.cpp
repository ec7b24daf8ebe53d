// initdat dump end to end: the listing of sound and damaged blocks, exit
// codes, and that no password ever appears.
#include "blockbuilder.h"
#include "testproject.h"

#include "block/blockformat.h"

#include <prjconvert.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

using testblock::bytes;
using testblock::desc;
using testblock::gap;
using testblock::Page;

namespace {

class DumpTest : public testing::Test
{
protected:
    // Each call writes to a new numbered file (b1.blk, b2.blk, …) in the fixture's temporary
    // directory, so blocks written within one test never overwrite each other and are removed
    // along with the directory.
    QString write(const QByteArray &block)
    {
        const QString path = dir.path() + QStringLiteral("/b%1.blk").arg(++files);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(block);
        return path;
    }

    QTemporaryDir dir;
    int files = 0;
};

QByteArray soundBlock()
{
    // The second page has a non-ASCII name and a password stored by encodePwdLen4; the test below
    // checks that neither the password nor its stored bytes show up in the listing.
    const QVector<Page> pages = {{"DATA1", 0},
                                 {QByteArray("K\xC3\xBChler"), 1, 2, encodePwdLen4("SECR")}};
    const QByteArray image = bytes({0, 0, 0x12, 0x34, 0xFB, 'h', 'i', 0, 0x3F, 0xC0, 0, 0});
    const QByteArray stream =
        gap(2) + desc(10, 0, 0) + desc(4, 1, 0) + desc(29, 0, 1, 2) + gap(1) + desc(23, 0, 1);
    return testblock::block(image, testblock::section(pages, 4, stream));
}

TEST_F(DumpTest, SoundBlockIsListedWhole)
{
    const CliResult r = runCli({QStringLiteral("dump"), write(soundBlock())});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    const QString out = QString::fromUtf8(r.out);
    const QStringList expected = {
        QStringLiteral("fixed bytes      70 70 00 00 12 0a 00 01"),
        QStringLiteral("image length     12"),
        QStringLiteral("time stamp       00 00 00 00 04 7c 89 b8 1d f3 03 58 b3 a3 1d f3"),
        QStringLiteral("pages            2"),
        QStringLiteral("      0  none      DATA1"),
        QString::fromUtf8("      1  enabled   K\xC3\xBChler"),
        QStringLiteral("values           4"),
        QStringLiteral("VW2       2      10 word, hexadecimal         new   DATA1       16#1234"),
        QStringLiteral("VB4       1       4 byte, signed              cont  DATA1       -5"),
        QString::fromUtf8(
            "VB5       2      29 characters, byte          new   K\xC3\xBChler      'hi'"),
        QString::fromUtf8(
            "VD8       4      23 real                      new   K\xC3\xBChler      1.500000"),
    };
    // Each expected line is searched for in the whole output rather than at a fixed line, so the
    // order of sections and the lines in between are not pinned.
    for (const QString &line : expected)
        EXPECT_TRUE(out.contains(line)) << line.toStdString() << "\nin:\n" << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("fault")));
    // Neither the password nor its stored form is shown.
    EXPECT_FALSE(out.contains(QStringLiteral("SECR")));
    // The stored form is searched for as space-separated lowercase hex, the same shape the listing
    // uses for raw bytes, so a leaked copy in any hex line would be found.
    EXPECT_FALSE(out.contains(QString::fromLatin1(encodePwdLen4("SECR").toHex(' '))));
}

TEST_F(DumpTest, DamagedBlockIsListedUpToItsFirstFault)
{
    const QVector<Page> pages = {{"DATA1", 0}};
    // The first two descriptors are sound and the third carries tag 17, which the listing reports
    // as an invalid value type; the walk has to stop right there.
    const QByteArray stream = desc(3, 0, 0) + desc(3, 1, 0) + desc(17, 0, 0);
    const CliResult r =
        runCli({QStringLiteral("dump"),
                write(testblock::block(bytes({7, 8, 9}), testblock::section(pages, 3, stream)))});
    EXPECT_EQ(r.exitCode, 1);
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.contains(
        QStringLiteral("VB0       1       3 byte, unsigned            new   DATA1       7")));
    EXPECT_TRUE(out.contains(
        QStringLiteral("VB1       1       3 byte, unsigned            cont  DATA1       8")));
    EXPECT_TRUE(out.contains(
        QStringLiteral("fault            page section offset 24: invalid value type tag 17")))
        << out.toStdString();
    // Nothing after the fault is listed, so no VB2 line appears even though the image holds a
    // third byte.
    EXPECT_FALSE(out.contains(QStringLiteral("VB2")));
    // Standard error holds exactly one line, carrying the same fault text as the listing.
    EXPECT_EQ(r.err.count('\n'), 1);
    EXPECT_TRUE(r.err.contains("page section offset 24: invalid value type tag 17"));
}

// The text listing and the JSON document show the same values and the same
// fault, sound or damaged, with the same exit code and message.
TEST_F(DumpTest, TextAndJsonListTheSameValuesAndFault)
{
    const QVector<Page> pages = {{"DATA1", 0}, {"DATA2", 1}};
    const struct {
        const char *what;
        QByteArray block;
        // The number of values listed before the fault, or every value when the block is sound.
        int values; // listed before the fault
    } cases[] = {
        {"sound", soundBlock(), 4},
        {"fault in the walk",
         testblock::block(
             bytes({7, 8, 9, 1}),
             testblock::section(pages, 4,
                                desc(3, 0, 0) + desc(3, 1, 1) + desc(2, 0, 0) + desc(3, 0, 5))),
         3},
        {"fault before the walk", soundBlock().left(40), 0},
        {"legacy", testblock::legacyBlock(bytes({0, 1, 0xFE})), 3},
        {"empty", QByteArray(), 0},
    };
    // Picks out value rows by their leading offset column and captures the address text, the same
    // field the JSON form gives as addressText.
    const QRegularExpression valueLine(QStringLiteral("^ +\\d+  (V[BWD]\\d+) "));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(c.block);
        const CliResult text = runCli({QStringLiteral("dump"), path});
        const CliResult json = runCli({QStringLiteral("dump"), QStringLiteral("--json"), path});
        EXPECT_EQ(text.exitCode, json.exitCode);
        // Both forms must give the same exit code and the same standard error for every case,
        // including the damaged, legacy and empty blocks.
        EXPECT_EQ(text.err, json.err);
        QStringList listed;
        QString textFault;
        for (const QString &line : QString::fromUtf8(text.out).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = valueLine.match(line);
            if (m.hasMatch())
                listed << m.captured(1);
            // The text form pads "fault" to 17 characters ("fault" plus 12 blanks), so mid(17)
            // leaves only the fault message, which can be compared with the JSON "fault" string.
            if (line.startsWith(QStringLiteral("fault ")))
                textFault = line.mid(17);
        }
        const QJsonObject doc = QJsonDocument::fromJson(json.out).object();
        QStringList documented;
        for (const QJsonValue &v : doc.value(QStringLiteral("values")).toArray())
            documented << v.toObject().value(QStringLiteral("addressText")).toString();
        EXPECT_EQ(listed.size(), c.values) << listed.join(' ').toStdString();
        EXPECT_EQ(listed, documented);
        // An empty block is listed in the text form without a "fault" line, so its fault text is
        // compared only for blocks that have bytes.
        if (!c.block.isEmpty()) {
            EXPECT_EQ(textFault, doc.value(QStringLiteral("fault")).toString());
        }
        // A null JSON fault goes with exit code 0, and any fault with a nonzero exit code.
        EXPECT_EQ(text.exitCode == 0, doc.value(QStringLiteral("fault")).isNull());
    }
}

TEST_F(DumpTest, FaultsBeforeTheDescriptors)
{
    QByteArray longer = soundBlock();
    // The length field at offset 8 is set one higher than the file's real size, so the block
    // claims a byte it does not have.
    testblock::putBigEndian32(longer, 8, quint32(longer.size() + 1));
    struct Case {
        const char *name;
        QByteArray block;
        // The lines listed before the fault stay in the output, so a damaged block still shows
        // what could be read.
        const char *listed; // a line that is still listed
        const char *fault;
    };
    const Case cases[] = {
        {"short header", soundBlock().left(20), "size             20 bytes",
         "block offset 20: the block ends inside its 36-byte header"},
        {"block length", longer, "image length     12", "block offset 8: block length"},
        {"page table cut",
         testblock::block(bytes({1}), testblock::pageTable({{"A", 0}, {"B", 1}}).left(14)),
         "      0  none      A",
         "page section offset 12: the page password needs 4 bytes, but only 2 remain"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = runCli({QStringLiteral("dump"), write(c.block)});
        EXPECT_EQ(r.exitCode, 1);
        const QString out = QString::fromUtf8(r.out);
        EXPECT_TRUE(out.contains(QLatin1String(c.listed))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("fault            ") + QLatin1String(c.fault)))
            << out.toStdString();
    }
}

TEST_F(DumpTest, LegacyAndEmptyBlocks)
{
    CliResult r = runCli({QStringLiteral("dump"), write(testblock::legacyBlock(bytes({0, 0x7F})))});
    EXPECT_EQ(r.exitCode, 0);
    QString out = QString::fromUtf8(r.out);
    // A legacy block is labelled as such and still lists its value, under a page named USER0.
    EXPECT_TRUE(out.contains(QStringLiteral("legacy block"))) << out.toStdString();
    EXPECT_TRUE(out.contains(
        QStringLiteral("VB1       1       2 byte, hexadecimal         new   USER0       16#7F")))
        << out.toStdString();

    // An empty file is listed as such but fails: a truncated copy must not
    // pass a check that runs dump.
    const QString empty = write(QByteArray());
    r = runCli({QStringLiteral("dump"), empty});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains("empty block"));
    EXPECT_EQ(
        r.err,
        (empty + QStringLiteral(": the block is empty (0 bytes)\n")).toUtf8().prepend("initdat: "));
    r = runCli({QStringLiteral("dump"), QStringLiteral("--json"), empty});
    EXPECT_EQ(r.exitCode, 1);
    // The JSON form also fails on an empty block and gives the same reason as its fault.
    EXPECT_TRUE(r.out.contains("\"fault\": \"the block is empty (0 bytes)\"")) << r.out.constData();
}

// The textconv form drops the two lines that differ between blocks with the
// same contents (the path, the time stamp) and nothing else.
TEST_F(DumpTest, TextconvLeavesOutPathAndStampOnly)
{
    const QByteArray block = soundBlock();
    QByteArray restamped = block;
    // The stamp bytes are overwritten with 0x40, 0x41, …, so the copy differs from the original in
    // its stamp alone.
    for (int i = 0; i < blockformat::stampSize; ++i)
        restamped[blockformat::stampOffset + i] = char(0x40 + i);
    const QString path = write(block);
    const QString restampedPath = write(restamped);

    const CliResult plain = runCli({QStringLiteral("dump"), path});
    const CliResult textconv = runCli({QStringLiteral("dump"), QStringLiteral("--textconv"), path});
    const CliResult other =
        runCli({QStringLiteral("dump"), QStringLiteral("--textconv"), restampedPath});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    ASSERT_EQ(textconv.exitCode, 0) << textconv.err.toStdString();
    ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
    // The plain listings differ, which proves the stamp is shown there; the textconv listings of
    // the two files match.
    EXPECT_NE(plain.out, runCli({QStringLiteral("dump"), restampedPath}).out);
    EXPECT_EQ(textconv.out, other.out);

    QStringList expected = QString::fromUtf8(plain.out).split(QLatin1Char('\n'));
    // The plain listing's first line names the block's path; that line and the time stamp line are
    // removed, and what is left must equal the textconv output exactly.
    ASSERT_TRUE(expected.first().startsWith(QStringLiteral("block            ")));
    ASSERT_TRUE(expected.first().endsWith(path));
    expected.removeFirst();
    const int stamp = expected.indexOf(QRegularExpression(QStringLiteral("time stamp .*")));
    ASSERT_GE(stamp, 0) << plain.out.toStdString();
    expected.removeAt(stamp);
    EXPECT_EQ(QString::fromUtf8(textconv.out), expected.join(QLatin1Char('\n')));
}

// git stops a whole diff when a textconv command fails: a damaged block is
// listed with its fault and reported, with exit code 0.
TEST_F(DumpTest, TextconvListsDamagedAndEmptyBlocksWithExitZero)
{
    const QString damaged = write(soundBlock().left(20));
    CliResult r = runCli({QStringLiteral("dump"), QStringLiteral("--textconv"), damaged});
    // The textconv form omits the path line, so "size" is the first line; exit code 0 keeps git's
    // diff going while the fault still goes to standard error.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("size             20 bytes\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("fault            block offset 20: the block ends inside its "
                               "36-byte header"))
        << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("block offset 20")) << r.err.toStdString();

    r = runCli({QStringLiteral("dump"), QStringLiteral("--textconv"), write(QByteArray())});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("size             0 bytes (empty block")) << r.out.toStdString();

    r = runCli(
        {QStringLiteral("dump"), QStringLiteral("--textconv"), QStringLiteral("--json"), damaged});
    // --json and --textconv together are an argument conflict: exit code 2 and nothing on standard
    // output.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("--json and --textconv")) << r.err.toStdString();
}

TEST_F(DumpTest, UsageAndUnreadableFile)
{
    // A missing block argument and two block arguments are both usage errors with exit code 2;
    // --help succeeds and names the BLOCK argument.
    CliResult r = runCli({QStringLiteral("dump")});
    EXPECT_EQ(r.exitCode, 2);
    r = runCli({QStringLiteral("dump"), QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(r.exitCode, 2);
    r = runCli({QStringLiteral("dump"), QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("BLOCK"));
    r = runCli({QStringLiteral("dump"), dir.path() + QStringLiteral("/missing.blk")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    // A file that cannot be read produces no listing at all, only an error on standard error that
    // names the file.
    EXPECT_TRUE(r.err.contains("missing.blk"));
}

TEST_F(DumpTest, ReadsStandardInput)
{
    // "-" makes dump read the block from standard input, which runCli fills with the given bytes.
    const CliResult r = runCli({QStringLiteral("dump"), QStringLiteral("-")}, soundBlock());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("values           4"));
}

// A block of this project's store: its stamp reads as the time of the last
// change, and a long page name with blanks keeps the value column aligned.
TEST_F(DumpTest, CompiledBlockShowsItsStampAsDateAndKeepsColumnsAligned)
{
    // One millisecond of margin on each side, since the printed stamp carries milliseconds and the
    // last page change falls between these two readings.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    TempProject project;
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    ASSERT_TRUE(project.addPage(QStringLiteral("A long page (name) with blanks"),
                                QStringLiteral("VB1 16#02")));
    const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);
    const QString blockPath = dir.path() + QStringLiteral("/compiled.blk");
    ASSERT_EQ(runCli({"compile", project.path(), "-o", blockPath}).exitCode, 0);

    const CliResult r = runCli({QStringLiteral("dump"), blockPath});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    const QRegularExpressionMatch date =
        QRegularExpression(QStringLiteral("time stamp .*\\((\\d{4}-\\d\\d-\\d\\d "
                                          "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}) UTC\\)\n"))
            .match(out);
    ASSERT_TRUE(date.hasMatch()) << out.toStdString();
    QDateTime stamp =
        QDateTime::fromString(date.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The printed time is UTC, so the parsed value is marked UTC before it is compared with the
    // two bounds.
    stamp.setTimeSpec(Qt::UTC);
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);

    // The value starts in the same column as the heading "value" on every row.
    const QStringList lines = out.split(QLatin1Char('\n'));
    int heading = -1;
    QList<int> valueColumns;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("  offset")))
            heading = line.indexOf(QLatin1String("value"));
        else if (line.contains(QLatin1String("  VB0 ")))
            valueColumns.append(line.size() - 1);
        else if (line.contains(QLatin1String("  VB1 ")))
            valueColumns.append(line.size() - 5);
    }
    ASSERT_GT(heading, 0) << out.toStdString();
    // Both values must start in the heading's column even though the second row carries the long
    // page name with blanks.
    EXPECT_EQ(valueColumns, QList<int>({heading, heading})) << out.toStdString();
}

} // namespace
