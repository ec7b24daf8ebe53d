// The page compiler end to end on real project files: the block it writes,
// the messages and counts it reports, and the used-address file.
#include "compiler/initdatblkcompiler.h"
#include "testproject.h"

#include <errorshowlistwidget.h>
#include <prjconvert.h>
#include <prjproject.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The texts that the compiler puts after the page and line in each line error, so the tests can
// compare whole messages.
const char overlapText[] = "ERROR 2770:The address specified has already been assigned a value.";
const char rangeText[] = "ERROR 2771:The address is not valid for the PLC type selected.";
const char syntaxText[] = "ERROR 2772:Illegal syntax for the Data Page entry.";
const char lengthText[] = "ERROR 2774:Length of the string is more than 255.";

// Collects everything one compile reports. Tests preset some fields before compiling to check
// whether the compiler overwrites them or adds to them.
struct Compiled {
    bool ok = false;
    QByteArray block;
    ErrorShowListWidget list;
    int errorCount = 0;
    // Every test that presets this field (42, -3, 9) finds it set back to 0 after the compile.
    int reserved = 0;
};

void compile(const TempProject &project, Compiled &out)
{
    // Passes the same Compiled object for the block, message list and counters. The return value
    // says whether a block was produced.
    out.ok = InitDatBlkCompiler::compilePrjInitDatBlock(project.path(), out.block, &out.list,
                                                        out.errorCount, out.reserved);
}

QString lineError(const QString &page, int line, const char *error)
{
    return QStringLiteral("Init V Data Page %1:line %2,%3")
        .arg(page)
        .arg(line)
        .arg(QLatin1String(error));
}

// Parts of a block, read through the layout rather than through the writer.
int imageLength(const QByteArray &block)
{
    // Offset 32 holds the image length in four bytes, and the image itself starts at offset 36.
    return int(byteArrayToUInt(block.mid(32, 4), 4));
}
QByteArray imageOf(const QByteArray &block)
{
    return block.mid(36, imageLength(block));
}
QByteArray sectionOf(const QByteArray &block)
{
    const int n = imageLength(block);
    // qUncompress expects a four-byte big-endian length first. The block stores that length in two
    // bytes at 37+n and 38+n, low byte first, so they are swapped behind two zero bytes. The byte
    // at 36+n is not part of the length, and the compressed data starts at 39+n.
    QByteArray prefixed("\x00\x00", 2);
    prefixed.append(block.at(38 + n));
    prefixed.append(block.at(37 + n));
    return qUncompress(prefixed + block.mid(39 + n));
}

QByteArray usedFile(const TempProject &project)
{
    QFile file(project.dir() + QStringLiteral("/usevinidb.dat"));
    // A missing file returns a marker rather than an empty array, so "no file" never compares
    // equal to "empty file".
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Plants known content so that a failing compile can be shown to leave the used-address file
// untouched.
void writeUsedFile(const TempProject &project, const QByteArray &content)
{
    QFile file(project.dir() + QStringLiteral("/usevinidb.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(PageCompiler, ProjectWithoutPages)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    Compiled c;
    // Preset so that the check below shows the compiler resets this field instead of keeping it.
    c.reserved = 42;
    compile(project, c);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.reserved, 0);
    EXPECT_EQ(c.errorCount, 0);
    EXPECT_EQ(c.list.messages(), QStringList{"Block Size = 0 (bytes), 0 errors."});
    EXPECT_EQ(imageLength(c.block), 0);
    // With no pages, the section still decompresses to five zero bytes.
    EXPECT_EQ(hexBytes(sectionOf(c.block)), "00 00 00 00 00");
    // Offset 8 holds the size of the whole block.
    EXPECT_EQ(byteArrayToUInt(c.block.mid(8, 4), 4), uint(c.block.size()));
    // The used-address file exists but is empty, matching the empty image.
    EXPECT_EQ(usedFile(project), QByteArray());
}

TEST(PageCompiler, GoldenSmallProject)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    ASSERT_TRUE(project.addPage("DATA1", "VW10 16#1234, -5\n// note\n\nVB0 2#101 'AB'"));
    ASSERT_TRUE(project.addPage("P2", "  // nothing but comments\n"));
    Compiled c;
    compile(project, c);
    ASSERT_TRUE(c.ok) << c.list.messages().join('\n').toStdString();
    EXPECT_EQ(c.list.messages(), QStringList{"Block Size = 14 (bytes), 0 errors."});

    // The image comes from the page text. VB0 2#101 is binary 5 (05), and 'AB' continues at VB1
    // and VB2 (41 42). VW10 16#1234 is stored high byte first at VB10..VB11 (12 34), and -5 takes
    // the next word at VB12..VB13 (ff fb).
    const QByteArray image = fromHex("05 41 42 00 00 00 00 00 00 00 12 34 ff fb");
    EXPECT_EQ(hexBytes(imageOf(c.block)), hexBytes(image));
    EXPECT_EQ(hexBytes(c.block.left(8)), "70 70 00 00 12 0a 00 01");
    QByteArray stampArea = fromHex("00 00 00 00 04 7c 89 b8 1d f3 03 58 b3 a3 1d f3");
    const QByteArray stamp = getInitDataBlkDateTimeStamp(project.path());
    ASSERT_LE(stamp.size(), 16);
    // Only the leading bytes that the stamp supplies are replaced; the rest of the 16-byte area at
    // offset 12 must hold the fixed bytes above.
    stampArea.replace(0, stamp.size(), stamp);
    EXPECT_EQ(hexBytes(c.block.mid(12, 16)), hexBytes(stampArea));
    const QByteArray section = sectionOf(c.block);
    // The leading 02 equals the page count here. Each page entry holds a length byte, the name,
    // four password bytes, one byte and a two-byte index. Four more bytes follow, then the
    // per-address records.
    const QByteArray expected = fromHex("02"
                                        "05 4441544131 00000000 00 0000"
                                        "02 5032 00000000 00 0001"
                                        "04000000"
                                        "010000"         // VB0 2#101
                                        "1d010002"       // 'AB' continues the line
                                        "00000000000000" // VB3 .. VB9
                                        "0a0000"         // VW10 16#1234
                                        "0c0100");       // -5
    EXPECT_EQ(hexBytes(section), hexBytes(expected));
    // Checks the layout after the 14-byte image: one byte of 02, then the section's uncompressed
    // size stored low byte first.
    EXPECT_EQ(uchar(c.block.at(36 + 14)), 0x02);
    EXPECT_EQ(uchar(c.block.at(37 + 14)), uchar(expected.size()));
    EXPECT_EQ(uchar(c.block.at(38 + 14)), 0);
    // Offset 28 holds the number of bytes that follow the image.
    EXPECT_EQ(byteArrayToUInt(c.block.mid(28, 4), 4), uint(c.block.size() - 36 - 14));
    // The used file marks VB0..VB2 and VB10..VB13, the bytes the page wrote. The gap VB3..VB9
    // stays 0.
    EXPECT_EQ(hexBytes(usedFile(project)),
              hexBytes(fromHex("01 01 01 00 00 00 00 00 00 00 01 01 01 01")));

    // Compiling the unchanged project again gives the same block.
    Compiled again;
    compile(project, again);
    // The compile is deterministic for an unchanged project, including the stamp area.
    EXPECT_EQ(again.block, c.block);
}

TEST(PageCompiler, ThreeBytesFromVb10)
{
    TempProject project;
    ASSERT_TRUE(project.addPage("DATA1", "VB10 1, 2, 3"));
    Compiled c;
    compile(project, c);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(hexBytes(imageOf(c.block)), hexBytes(QByteArray(10, '\0') + fromHex("01 02 03")));
    // The offset 1 + 13 + 4 skips the leading byte, the one 13-byte page entry (1 + 5 name bytes +
    // 4 + 1 + 2) and the four bytes that follow it.
    EXPECT_EQ(hexBytes(sectionOf(c.block).mid(1 + 13 + 4)),
              hexBytes(QByteArray(10, '\0') + fromHex("030000 030100 030100")));
    EXPECT_EQ(usedFile(project), QByteArray(10, '\0') + QByteArray(3, '\1'));
}

TEST(PageCompiler, ValuesAcrossPagesComeOutSortedWithTheirOwnPage)
{
    TempProject project;
    ASSERT_TRUE(project.addPage("A", "VB20 16#01"));
    ASSERT_TRUE(project.addPage("B", "VW10 16#0203\nVB2 4"));
    Compiled c;
    compile(project, c);
    ASSERT_TRUE(c.ok);
    const QByteArray section = sectionOf(c.block);
    // The leading byte, two 9-byte entries for the one-letter names A and B, then the four bytes
    // that follow them.
    const int descriptors = 1 + 2 * 9 + 4;
    EXPECT_EQ(hexBytes(section.mid(descriptors)),
              hexBytes(fromHex("0000 030001 00000000000000 0a0001 0000000000000000 020000")));
}

TEST(PageCompiler, EmptySingleQuotedStringAlone)
{
    TempProject project;
    // An empty quoted string writes no bytes of its own.
    ASSERT_TRUE(project.addPage("DATA1", "VB0 ''"));
    Compiled c;
    compile(project, c);
    ASSERT_TRUE(c.ok);
    // The image still has one byte, but the used file leaves that byte unmarked.
    EXPECT_EQ(hexBytes(imageOf(c.block)), "00");
    EXPECT_EQ(hexBytes(usedFile(project)), "00");
    EXPECT_EQ(hexBytes(sectionOf(c.block).mid(1 + 13)), "01 00 00 00 1d 00 00 00");
}

TEST(PageCompiler, EmptyValueSortsBeforeTheValueAtItsAddress)
{
    TempProject project;
    // The empty string and the 7 both start at VB5, because the empty string takes no address.
    ASSERT_TRUE(project.addPage("DATA1", "VB5 '', 7"));
    Compiled c;
    compile(project, c);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(hexBytes(imageOf(c.block)), hexBytes(fromHex("00 00 00 00 00 07")));
    EXPECT_EQ(hexBytes(sectionOf(c.block).mid(1 + 13)),
              hexBytes(fromHex("02000000 0000000000 1d000000 030100")));
}

TEST(PageCompiler, CarriageReturnStaysInItsLineAsTrailingWhiteSpace)
{
    TempProject project;
    // Windows line endings. The CR must not become part of the value or break the parse.
    ASSERT_TRUE(project.addPage("DATA1", "VB0 1\r\nVB1 2\r\n"));
    Compiled c;
    compile(project, c);
    ASSERT_TRUE(c.ok) << c.list.messages().join('\n').toStdString();
    EXPECT_EQ(hexBytes(imageOf(c.block)), "01 02");
}

TEST(PageCompiler, OverlapIsReportedTwiceEarlierAssignmentFirst)
{
    TempProject project;
    // VW4 covers VB4 and VB5, so the VB5 on the third line of DATA2 collides with it. VB0 does not
    // collide.
    ASSERT_TRUE(project.addPage("DATA1", "VW4 1\n"));
    ASSERT_TRUE(project.addPage("DATA2", "VB0 1\n\nVB5 2"));
    // A failed compile must neither rewrite this file nor leave a stale block behind.
    writeUsedFile(project, "previous");
    Compiled c;
    c.block = "stale";
    compile(project, c);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.block.isEmpty());
    EXPECT_EQ(c.errorCount, 2);
    const QStringList expected = {lineError("DATA1", 1, overlapText),
                                  lineError("DATA2", 3, overlapText),
                                  "Block Size = 0 (bytes), 2 errors."};
    EXPECT_EQ(c.list.messages(), expected);
    const auto &entries = c.list.entries();
    ASSERT_EQ(entries.size(), 3);
    // Line errors carry their page, line and project path so a list entry can lead back to the
    // source. The closing summary entry is not a page line.
    EXPECT_TRUE(entries[0].isPageLine);
    EXPECT_EQ(entries[0].pageName, "DATA1");
    EXPECT_EQ(entries[0].line, 1);
    EXPECT_EQ(entries[0].projectPath, project.path());
    EXPECT_EQ(entries[1].pageName, "DATA2");
    EXPECT_EQ(entries[1].line, 3);
    EXPECT_FALSE(entries[2].isPageLine);
    EXPECT_EQ(usedFile(project), QByteArray("previous"));
}

struct RangeCase {
    // Given as text and passed on as the V memory size of the GENERIC PLC.
    const char *version; // V size of the GENERIC PLC
    const char *line;
};

class PageCompilerRange : public ::testing::TestWithParam<RangeCase>
{
};

// The line passes the checker (its first value fits) and fails while its
// bytes are placed.
TEST_P(PageCompilerRange, ByteBeyondVMemoryIs2771ForThatLine)
{
    TempProject project(QStringLiteral("GENERIC"), QString::fromLatin1(GetParam().version));
    ASSERT_TRUE(project.isValid());
    ASSERT_TRUE(project.addPage("DATA1", QStringLiteral("VB0 1\n") + GetParam().line));
    Compiled c;
    compile(project, c);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.list.messages(),
              (QStringList{lineError("DATA1", 2, rangeText), "Block Size = 0 (bytes), 1 errors."}));
}

// With 100 bytes, VB99 1, 2 puts its second byte at address 100. "AB" at VB98 needs VB98..VB100,
// with a length byte before the two characters. VD96 1, 2 puts its second dword at VB100..VB103.
const RangeCase rangeCases[] = {
    {"100", "VB99 1, 2"},
    {"100", "VB98 \"AB\""},
    {"100", "VD96 1, 2"},
    // A V memory above 65536 bytes is still bounded by the 65536 addresses
    // that a block can describe.
    {"70000", "VB65535 1, 2"},
    {"70000", "VB65536 1"},
    {"70000", "VB65536 ''"},
};
// Runs ByteBeyondVMemoryIs2771ForThatLine once for each entry of rangeCases.
INSTANTIATE_TEST_SUITE_P(Cases, PageCompilerRange, ::testing::ValuesIn(rangeCases));

TEST(PageCompiler, FirstPassErrorKeepsTheSecondPassFromRunning)
{
    TempProject project;
    ASSERT_TRUE(project.addPage("DATA1", "VB0 1\nVB0 2")); // an overlap the second pass would find
    // The second line has no V address, so the first pass rejects it as illegal syntax.
    ASSERT_TRUE(project.addPage("DATA2", "VB10 1\n100 1"));
    Compiled c;
    compile(project, c);
    EXPECT_FALSE(c.ok);
    // Only the syntax error is reported. The VB0 overlap in DATA1 is never reached.
    EXPECT_EQ(c.list.messages(), (QStringList{lineError("DATA2", 2, syntaxText),
                                              "Block Size = 0 (bytes), 1 errors."}));
}

TEST(PageCompiler, ErrorCountAddsUpAndNullListCountsTheSame)
{
    TempProject project;
    // VB5 falls inside VW4, so the overlap is reported twice, once for each line.
    ASSERT_TRUE(project.addPage("DATA1", "VW4 1\nVB5 2"));

    Compiled c;
    c.errorCount = 5;
    c.reserved = -3;
    compile(project, c);
    EXPECT_FALSE(c.ok);
    // The count adds to the preset value: 5 + 2 = 7.
    EXPECT_EQ(c.errorCount, 7);
    EXPECT_EQ(c.reserved, 0);
    EXPECT_EQ(c.list.messages().last(), "Block Size = 0 (bytes), 7 errors.");

    QByteArray block("stale");
    int count = 5;
    int reserved = 9;
    // With a null list nothing is shown, but the count, the cleared block and the reset field come
    // out the same as with a list.
    EXPECT_FALSE(InitDatBlkCompiler::compilePrjInitDatBlock(project.path(), block, nullptr, count,
                                                            reserved));
    EXPECT_EQ(count, 7);
    EXPECT_EQ(reserved, 0);
    EXPECT_TRUE(block.isEmpty());

    TempProject good;
    ASSERT_TRUE(good.addPage("DATA1", "VB3 1"));
    Compiled withList;
    compile(good, withList);
    block.clear();
    count = 0;
    EXPECT_TRUE(
        InitDatBlkCompiler::compilePrjInitDatBlock(good.path(), block, nullptr, count, reserved));
    // A null list does not change the block produced for a good project.
    EXPECT_EQ(block, withList.block);
    EXPECT_EQ(count, 0);
}

TEST(PageCompiler, PasswordsAreCutOrPaddedToFourAndUpperCased)
{
    TempProject project;
    ASSERT_TRUE(project.addPage("P1", ""));
    ASSERT_TRUE(project.addPage("P2", ""));
    ASSERT_TRUE(project.addPage("P3", ""));
    ASSERT_TRUE(project.setPassword("P1", "ab"));
    ASSERT_TRUE(project.setPassword("P2", "secret"));
    // The third argument false gives P3 no password. Its four password bytes and the byte after
    // them come out zero at offsets 24..28.
    ASSERT_TRUE(project.setPassword("P3", "hidden", false));
    Compiled c;
    compile(project, c);
    ASSERT_TRUE(c.ok);
    const QByteArray section = sectionOf(c.block);
    // Each entry: length 02, "Pn", password (4), flag, index (2): 10 bytes.
    const int entrySize = 10;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Entry i starts at 1 + 10*i with its length byte and name. The two bytes at +8 hold its
        // index, 0, 1 or 2.
        EXPECT_EQ(section.mid(1 + i * entrySize, 3), QByteArray("\x02P") + char('1' + i));
        EXPECT_EQ(hexBytes(section.mid(1 + i * entrySize + 8, 2)),
                  hexBytes(fromHex("00") + char(i)));
    }
    // The password bytes start at +3 in each entry, so at offsets 4, 14 and 24. "ab" is padded to
    // "AB  " and "secret" is cut to "SECR". The byte after each, at 8 and 18, is 2.
    EXPECT_EQ(decodePwdLen4(section.mid(4, 4)), QByteArray("AB  "));
    EXPECT_EQ(uchar(section.at(8)), 2);
    EXPECT_EQ(decodePwdLen4(section.mid(14, 4)), QByteArray("SECR"));
    EXPECT_EQ(uchar(section.at(18)), 2);
    EXPECT_EQ(hexBytes(section.mid(24, 5)), "00 00 00 00 00");
}

TEST(PageCompiler, DamagedPageRecordAbortsWithTheFailureNotice)
{
    TempProject project;
    ASSERT_TRUE(project.addPage("DATA1", "VB0 1\nVB1 x y")); // reported before the damage
    ASSERT_TRUE(project.addPage("DATA2", "VB5 1"));
    ASSERT_TRUE(project.addPage("DATA3", "VB6 1"));
    // Overwrites the stored record of DATA2 with raw bytes, so the page can no longer be read.
    ASSERT_TRUE(savePrjObjectChildContent(project.path(), PrjInitDataPages, "DATA2",
                                          fromHex("00 00 00 01 00 00 00 00 09 41")));
    writeUsedFile(project, "previous");
    Compiled c;
    c.block = "kept";
    c.errorCount = 1;
    compile(project, c);
    EXPECT_FALSE(c.ok);
    // On this abort the block is left as the caller passed it, unlike after line errors.
    EXPECT_EQ(c.block, QByteArray("kept"));
    // 1 + 1: the abort notice is not counted, and no Block Size line follows it.
    EXPECT_EQ(c.errorCount, 2); // the line error only
    EXPECT_EQ(c.list.messages(),
              (QStringList{lineError("DATA1", 2, "ERROR 2779:Undefined global symbol."),
                           "Project file does not exist or is destroyed and process aborts."}));
    EXPECT_EQ(usedFile(project), QByteArray("previous"));
}

// A path that is no project has no page list to read. Compiling it must not
// look like compiling a project without pages (an empty block and success).
TEST(PageCompiler, PathThatIsNoProjectAbortsWithTheFailureNotice)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/missing.idp");
    Compiled c;
    // Preset to show that an abort leaves the caller's block as it was.
    c.block = QByteArrayLiteral("previous");
    c.ok = InitDatBlkCompiler::compilePrjInitDatBlock(path, c.block, &c.list, c.errorCount,
                                                      c.reserved);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.list.messages(),
              QStringList{QStringLiteral(
                  "Project file does not exist or is destroyed and process aborts.")});
    EXPECT_EQ(c.block, QByteArrayLiteral("previous"));
    EXPECT_EQ(c.errorCount, 0);
    // Nothing is written next to a path that is no project.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/usevinidb.dat")));
}

TEST(PageCompiler, SymbolsStandForAddressesAndValues)
{
    TempProject project;
    ASSERT_TRUE(project.setSymbol("Speed", "VW4"));
    ASSERT_TRUE(project.setSymbol("Limit", "16#0102"));
    // Speed resolves to the address VW4 and Limit to the value 16#0102, so the bytes 01 02 land at
    // VB4..VB5.
    ASSERT_TRUE(project.addPage("DATA1", "Speed Limit"));
    Compiled c;
    compile(project, c);
    ASSERT_TRUE(c.ok) << c.list.messages().join('\n').toStdString();
    EXPECT_EQ(hexBytes(imageOf(c.block)), "00 00 00 00 01 02");
}

// --- Projects the block cannot describe ------------------------------------

TEST(PageCompilerRefusal, MoreThan128Pages)
{
    TempProject project;
    // 129 pages, one more than the limit the test suite's name gives.
    for (int i = 0; i < 129; ++i)
        ASSERT_TRUE(project.addPage(QStringLiteral("P%1").arg(i), QStringLiteral("VB%1 1").arg(i)));
    writeUsedFile(project, "previous");
    Compiled c;
    c.block = "stale";
    c.errorCount = 3;
    compile(project, c);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.block.isEmpty());
    // The refusal adds one error to the preset 3 and yields a single message that names the page
    // count.
    EXPECT_EQ(c.errorCount, 4);
    ASSERT_EQ(c.list.count(), 1);
    EXPECT_TRUE(c.list.messages().first().contains("129"));
    EXPECT_EQ(usedFile(project), QByteArray("previous"));
}

TEST(PageCompilerRefusal, PageNameLongerThan255Bytes)
{
    TempProject project;
    // 128 two-byte characters: 256 bytes in the local (UTF-8) encoding.
    const QString longName = QString(128, QChar(0x00E9));
    ASSERT_TRUE(project.addPage("DATA1", "VB0 1"));
    if (!project.addPage(longName, "VB1 1"))
        GTEST_SKIP() << "the store refuses such a name itself";
    Compiled c;
    c.block = "stale";
    compile(project, c);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.block.isEmpty());
    EXPECT_EQ(c.errorCount, 1);
    ASSERT_EQ(c.list.count(), 1);
    // The single message names the 256-byte length.
    EXPECT_TRUE(c.list.messages().first().contains("256"));

    // 255 bytes is still a name the block can carry.
    TempProject fits;
    // 127 two-byte characters and one ASCII letter make 255 bytes.
    ASSERT_TRUE(fits.addPage(QString(127, QChar(0x00E9)) + "x", "VB0 1"));
    Compiled ok;
    compile(fits, ok);
    EXPECT_TRUE(ok.ok);
    // Offset 1 is the name-length byte of the first page entry.
    EXPECT_EQ(uchar(sectionOf(ok.block).at(1)), 255);
}

TEST(PageCompilerRefusal, SingleQuotedByteStringLongerThan255)
{
    TempProject project;
    const QString text =
        QStringLiteral("VB0 '%1'\nVB300 '%2'").arg(QString(255, 'a')).arg(QString(256, 'b'));
    ASSERT_TRUE(project.addPage("DATA1", text));
    Compiled c;
    compile(project, c);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.list.messages(), (QStringList{lineError("DATA1", 2, lengthText),
                                              "Block Size = 0 (bytes), 1 errors."}));
}

} // namespace
