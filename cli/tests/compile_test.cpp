// initdat compile and initdat decompile end to end on real project files.
#include "testproject.h"

#include "block/blockformat.h"
#include "compiler/initdatblkcompiler.h"

#include <errorshowlistwidget.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening for writing truncates any file already at the path, so a later call fully replaces
    // what an earlier case left there; the tests use this to plant a stale block or a damaged one.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// What the library itself gives for the project: its messages as the host
// prints them, and the block.
struct LibraryCompile {
    bool produced = false;
    QByteArray block;
    // The collected messages, each as UTF-8 followed by one newline, which is the exact shape the
    // CLI prints, so a test can compare it byte for byte with the CLI's output.
    QByteArray printed;
};

// Runs the compiler library directly on the project, without the CLI, so each test has a reference
// block and message text to hold the CLI's output against.
LibraryCompile compileInProcess(const QString &projectPath)
{
    LibraryCompile result;
    // The list widget gathers the messages the compiler reports during the call; they are read
    // back from it only after the call returns.
    ErrorShowListWidget list;
    // Both counters are passed by reference for the compiler to fill; only the returned flag, the
    // block and the messages are kept.
    int errorCount = 0;
    int reserved = 0;
    result.produced = InitDatBlkCompiler::compilePrjInitDatBlock(projectPath, result.block, &list,
                                                                 errorCount, reserved);
    for (const QString &message : list.messages())
        result.printed += message.toUtf8() + '\n';
    return result;
}

TEST(CliCompile, TinyProjectWritesBlockBesideProject)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(
        project.addPage(QStringLiteral("DATA1"), QStringLiteral("VW10 16#1234, -5\nVB0 1 // one")));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA2"), QStringLiteral("VB20 'ab'")));

    const CliResult result = runCli({"compile", project.path()});
    // The CLI's standard error is streamed with a failure so that the reason for a wrong exit code
    // shows up in the test log.
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_TRUE(result.err.isEmpty());
    // The V image runs to the highest assigned byte, VB21.
    EXPECT_EQ(result.out, QByteArray("Block Size = 22 (bytes), 0 errors.\n"));

    const QString blockPath = project.dir() + QStringLiteral("/project.blk");
    const QByteArray written = readFile(blockPath);
    const LibraryCompile expected = compileInProcess(project.path());
    ASSERT_TRUE(expected.produced);
    // The CLI has to print exactly what the library reports and write the very bytes the library
    // builds, so the CLI adds no text and changes no byte of its own.
    EXPECT_EQ(result.out, expected.printed);
    EXPECT_EQ(hexBytes(written), hexBytes(expected.block));
    // The only block in the directory is the default one, named after the project with its
    // extension replaced by ".blk".
    EXPECT_EQ(QDir(project.dir()).entryList({"*.blk"}), QStringList({"project.blk"}));
}

TEST(CliCompile, OutputOptionAndDefaultName)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("16"));
    ASSERT_TRUE(project.addPage(QStringLiteral("P"), QStringLiteral("VB0 7")));
    // The block is built once in process; every output spelling below must give these same bytes.
    const QByteArray expected = compileInProcess(project.path()).block;
    ASSERT_FALSE(expected.isEmpty());

    const QString custom = project.dir() + QStringLiteral("/out/custom.bin");
    ASSERT_TRUE(QDir(project.dir()).mkdir(QStringLiteral("out")));
    for (const char *option : {"-o", "--output"}) {
        SCOPED_TRACE(option);
        // The custom file is removed before each option, so a file left by "-o" cannot make the
        // "--output" pass succeed on its own.
        QFile::remove(custom);
        EXPECT_EQ(runCli({"compile", project.path(), option, custom}).exitCode, 0);
        EXPECT_EQ(readFile(custom), expected);
    }
    // An explicit output path replaces the default one, so no project.blk appears beside the
    // project.
    EXPECT_FALSE(QFileInfo::exists(project.dir() + QStringLiteral("/project.blk")));

    // Only the last extension is replaced; a path without one gains ".blk".
    for (const char *name : {"plant.v2.idp", "plant"}) {
        SCOPED_TRACE(name);
        const QString copy = project.dir() + QLatin1Char('/') + QLatin1String(name);
        // A copy of the project under each name is compiled with no "-o"; "plant.v2.idp" yields
        // "plant.v2.blk" because only ".idp" is replaced, and "plant" yields "plant.blk".
        ASSERT_TRUE(QFile::copy(project.path(), copy));
        EXPECT_EQ(runCli({"compile", copy}).exitCode, 0);
    }
    EXPECT_TRUE(QFileInfo::exists(project.dir() + QStringLiteral("/plant.v2.blk")));
    EXPECT_TRUE(QFileInfo::exists(project.dir() + QStringLiteral("/plant.blk")));
}

// "-o -" puts the block on standard output, for a pipe into another tool;
// the summary then goes to standard error and no file is written.
TEST(CliCompile, DashWritesTheBlockToStandardOutput)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("P"), QStringLiteral("VW10 16#1234\nVB0 'ab'")));
    const LibraryCompile expected = compileInProcess(project.path());
    ASSERT_TRUE(expected.produced);

    const CliResult result = runCli({"compile", project.path(), "-o", "-"});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    // On standard output the block bytes stand alone, with no summary line mixed in, which is why
    // they can go into a pipe unchanged.
    EXPECT_EQ(hexBytes(result.out), hexBytes(expected.block));
    EXPECT_EQ(result.err, expected.printed);
    // The pattern "-" is included to catch a file that is literally named "-", which a dash taken
    // as a file name would create.
    EXPECT_EQ(QDir(project.dir()).entryList({"*.blk", "-"}), QStringList());

    // Through a pipe into a decompile of another project: the same pages.
    TempProject other(QStringLiteral("GENERIC"), QStringLiteral("100"));
    const CliResult piped =
        runThroughShell(QStringLiteral("\"$0\" compile \"$1\" -o - | \"$0\" decompile \"$2\" -"),
                        {project.path(), other.path()});
    EXPECT_EQ(piped.exitCode, 0) << piped.err.constData();
    EXPECT_EQ(runCli({"page", "get", other.path(), "P"}).out,
              QByteArray("VB0    'ab'\nVW10    16#1234"));
}

// What "-o -" cannot do is refused before anything is written.
TEST(CliCompile, DashRefusesAReportBesideTheBlockAndAFullOutput)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("P"), QStringLiteral("VB0 1")));

    const CliResult json = runCli({"compile", project.path(), "-o", "-", "--format", "json"});
    // Exit code 2 marks a conflict among the arguments; it is found before any compile output is
    // written, so standard output stays empty.
    EXPECT_EQ(json.exitCode, 2);
    EXPECT_TRUE(json.out.isEmpty());
    EXPECT_TRUE(json.err.contains("-o - and --format json would both write to standard output"))
        << json.err.constData();

    // A write that fails is a failure, with the compile's messages and the reason.
    const CliResult full = runThroughShell(
        QStringLiteral("exec \"$0\" compile \"$1\" -o - > /dev/full"), {project.path()});
    EXPECT_EQ(full.exitCode, 1);
    // Standard error first carries the compile's own summary (the single entry VB0 1 gives a
    // 1-byte block) and then one line with the failed target and the system's reason.
    EXPECT_EQ(full.err, QByteArray("Block Size = 1 (bytes), 0 errors.\n"
                                   "initdat: standard output: cannot write the block: No space "
                                   "left on device\n"));
}

TEST(CliCompile, ProjectWithoutPages)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("16"));
    const CliResult result = runCli({"compile", project.path()});
    EXPECT_EQ(result.exitCode, 0);
    // A project with no pages still compiles successfully, and the file it writes matches the
    // library's block for the same project.
    EXPECT_EQ(result.out, QByteArray("Block Size = 0 (bytes), 0 errors.\n"));
    EXPECT_EQ(readFile(project.dir() + QStringLiteral("/project.blk")),
              compileInProcess(project.path()).block);
}

TEST(CliCompile, FailingCompilePrintsErrorsAndWritesNothing)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(
        project.addPage(QStringLiteral("DATA1"), QStringLiteral("VB0 1\n100 1\nVB0 1.5.2")));
    const QString blockPath = project.dir() + QStringLiteral("/project.blk");
    // A stale file is planted at the default path so the test can show that a failed compile
    // leaves it untouched instead of replacing or deleting it.
    writeFile(blockPath, "previous block");

    const CliResult result = runCli({"compile", project.path()});
    EXPECT_EQ(result.exitCode, 1);
    // A failed compile prints nothing on standard output; its messages and its summary, with a
    // block size of 0, go to standard error only.
    EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
    EXPECT_EQ(
        QString::fromUtf8(result.err),
        QStringLiteral(
            "Init V Data Page DATA1:line 2,ERROR 2772:Illegal syntax for the Data Page entry.\n"
            "Init V Data Page DATA1:line 3,ERROR 2772:Illegal syntax for the Data Page entry.\n"
            "Block Size = 0 (bytes), 2 errors.\n"));
    EXPECT_EQ(result.err, compileInProcess(project.path()).printed);
    EXPECT_EQ(readFile(blockPath), QByteArray("previous block"));
}

// A host compares block stamps to tell whether the PLC's data is current.
TEST(CliCompile, StampStaysForAnUnchangedProjectAndMovesWithASymbol)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Speed"), QStringLiteral("VW10")));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("Speed 1500")));
    const QString first = project.dir() + QStringLiteral("/first.blk");
    const QString second = project.dir() + QStringLiteral("/second.blk");
    const QString moved = project.dir() + QStringLiteral("/moved.blk");
    ASSERT_EQ(runCli({"compile", project.path(), "-o", first}).exitCode, 0);
    ASSERT_EQ(runCli({"compile", project.path(), "-o", second}).exitCode, 0);
    // Two compiles of an unchanged project give identical bytes, the stamp included, so the stamp
    // does not depend on when the compile ran.
    EXPECT_EQ(hexBytes(readFile(second)), hexBytes(readFile(first)));

    // Moving the symbol to another address changes the project without touching the page text, and
    // that change alone must move the stamp.
    ASSERT_EQ(runCli({"symbol", "set", project.path(), "Speed", "VW20"}).exitCode, 0);
    ASSERT_EQ(runCli({"compile", project.path(), "-o", moved}).exitCode, 0);
    const QByteArray before = readFile(first);
    const QByteArray after = readFile(moved);
    // Only the stamp bytes are compared here, since the value is also written at a new address and
    // the rest of the block differs as well.
    EXPECT_NE(after.mid(blockformat::stampOffset, blockformat::stampSize),
              before.mid(blockformat::stampOffset, blockformat::stampSize));
}

TEST(CliCompile, RefusesToOverwriteTheProject)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("16"));
    ASSERT_TRUE(project.addPage(QStringLiteral("P"), QStringLiteral("VB0 7")));
    const QByteArray before = readFile(project.path());
    // The extra "/./" spells the project file differently, so the CLI has to detect that two paths
    // name the same file and not just compare the strings.
    const QString sameFileOtherSpelling = project.dir() + QStringLiteral("/./project.idp");
    const CliResult result = runCli({"compile", project.path(), "-o", sameFileOtherSpelling});
    EXPECT_EQ(result.exitCode, 1);
    // The refusal is a single error line, and the project file stays byte for byte as it was, with
    // its one page still present.
    EXPECT_TRUE(isOneErrorLine(result));
    EXPECT_EQ(readFile(project.path()), before);
    EXPECT_EQ(project.pages(), QStringList({"P"}));
}

TEST(CliCompile, UnwritableBlockFile)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("16"));
    ASSERT_TRUE(project.addPage(QStringLiteral("P"), QStringLiteral("VB0 7")));
    // The directories do not exist, so opening the block file for writing fails and no file is
    // created.
    const QString blockPath = project.dir() + QStringLiteral("/no/such/dir/x.blk");
    // Only the start of the reason is fixed; the system's own error text follows it and differs by
    // platform.
    const QByteArray reason = (blockPath + QStringLiteral(": cannot write the block: ")).toUtf8();
    for (const char *format : {"list", "gcc"}) {
        SCOPED_TRACE(format);
        const CliResult result =
            runCli({"compile", project.path(), "-o", blockPath, "--format", format});
        EXPECT_EQ(result.exitCode, 1);
        // Nothing on standard output claims a block; the compile's own
        // summary comes before the reason on standard error, as the messages
        // of a failed compile do.
        EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
        EXPECT_TRUE(result.err.startsWith("Block Size = 1 (bytes), 0 errors.\ninitdat: " + reason))
            << result.err.constData();
        // Exactly two lines: the summary and the reason.
        EXPECT_EQ(result.err.count('\n'), 2) << result.err.constData();
    }
    // The document forms: a document whose notices end with the reason and
    // whose summary claims no block; the reason also on standard error.
    for (const char *format : {"json", "sarif", "gitlab"}) {
        SCOPED_TRACE(format);
        const CliResult result =
            runCli({"compile", project.path(), "-o", blockPath, "--format", format});
        EXPECT_EQ(result.exitCode, 1);
        // The document forms carry the reason inside the document on standard output, and the
        // document must not report success.
        EXPECT_TRUE(result.out.contains(reason)) << result.out.constData();
        EXPECT_FALSE(result.out.contains("\"success\": true")) << result.out.constData();
        EXPECT_TRUE(result.err.startsWith("initdat: " + reason)) << result.err.constData();
        // Standard error holds only the reason line for these forms, because the compile summary
        // lives inside the document.
        EXPECT_EQ(result.err.count('\n'), 1) << result.err.constData();
    }
}

// The report forms write what the list form writes: the block and the
// used-address file, from the one compile that the report describes.
TEST(CliCompile, ReportFormsWriteTheUsedAddressFile)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB1 1\nVW4 2")));
    const QString usedPath = project.dir() + QStringLiteral("/usevinidb.dat");
    const QString blockPath = project.dir() + QStringLiteral("/project.blk");
    // One line-oriented report form and one document form cover both kinds of report output.
    for (const char *format : {"gcc", "json"}) {
        SCOPED_TRACE(format);
        // Both files are removed before each format runs, so each format must write them itself
        // and cannot pass on files left behind by the previous one.
        QFile::remove(usedPath);
        QFile::remove(blockPath);
        const CliResult result = runCli({"compile", project.path(), "--format", format});
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
        // The used-address file's exact bytes for these two entries; it is written beside the
        // project under a fixed name.
        EXPECT_EQ(hexBytes(readFile(usedPath)), QStringLiteral("00 01 00 00 01 01"));
        EXPECT_EQ(hexBytes(readFile(blockPath)), hexBytes(compileInProcess(project.path()).block));
    }
}

// A used-address file that cannot be written (a directory in its place stops
// root too) is a warning with the reason in every form; the block is still
// written and the compile succeeds.
TEST(CliCompile, EveryFormWarnsAboutAnUnwritableUsedAddressFile)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB3 1")));
    const QString usedPath = project.dir() + QStringLiteral("/usevinidb.dat");
    const QString blockPath = project.dir() + QStringLiteral("/project.blk");
    // A directory with the used-address file's name blocks the write even for a user who could
    // override file permissions.
    ASSERT_TRUE(QDir(project.dir()).mkdir(QStringLiteral("usevinidb.dat")));
    const QByteArray expectedBlock = compileInProcess(project.path()).block;
    ASSERT_FALSE(expectedBlock.isEmpty());
    const QByteArray warning = "initdat: warning: " + usedPath.toUtf8() +
                               ": the used-address file was not written: a directory or other "
                               "non-file is in its place\n";
    for (const char *format : {"list", "gcc", "json", "sarif", "gitlab"}) {
        SCOPED_TRACE(format);
        QFile::remove(blockPath);
        const CliResult result = runCli({"compile", project.path(), "--format", format});
        // The failed side file does not fail the compile: exit code 0, the block matches the
        // library's, and standard error holds exactly the one warning line in every format.
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, warning);
        EXPECT_EQ(hexBytes(readFile(blockPath)), hexBytes(expectedBlock));
        // The directory is left in place; the CLI does not delete it to make room for the file.
        EXPECT_TRUE(QFileInfo(usedPath).isDir());
    }
}

TEST(CliDecompile, ReplacesPagesFromBlock)
{
    TempProject source(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(source.addPage(QStringLiteral("DATA1"), QStringLiteral("VW10 16#1234, -5")));
    // The second page name has a blank and a non-ASCII letter, and its text has a non-ASCII
    // character, so the names and text must survive the block round trip with their encoding
    // intact.
    ASSERT_TRUE(
        source.addPage(QStringLiteral("Zweite Seite"), QStringLiteral("VB0 'äb'\nVD4 2#101")));
    ASSERT_TRUE(source.setPassword(QStringLiteral("Zweite Seite"), QStringLiteral("pw"), true));
    const QString blockPath = source.dir() + QStringLiteral("/source.blk");
    ASSERT_EQ(runCli({"compile", source.path(), "-o", blockPath}).exitCode, 0);

    TempProject target(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(target.addPage(QStringLiteral("OLD"), QStringLiteral("VB50 9")));
    const CliResult result = runCli({"decompile", target.path(), blockPath});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.isEmpty());

    EXPECT_EQ(runCli({"page", "list", target.path()}).out, QByteArray("DATA1\nZweite Seite\n"));
    EXPECT_EQ(runCli({"page", "get", target.path(), "DATA1"}).out,
              QByteArray("VW10    16#1234, -5"));
    // The password of the second page is carried through the block, so the target reports exactly
    // that one page as protected.
    EXPECT_TRUE(
        runCli({"info", target.path()}).out.endsWith("Pages with a password: 1\nZweite Seite\n"));
    // The rebuilt pages compile to the same block.
    const QString againPath = target.dir() + QStringLiteral("/again.blk");
    ASSERT_EQ(runCli({"compile", target.path(), "-o", againPath}).exitCode, 0);
    // The stamp is removed before comparing because the target is a different project; every other
    // byte of the recompiled block must match.
    EXPECT_EQ(hexBytes(withoutStamp(readFile(againPath))),
              hexBytes(withoutStamp(readFile(blockPath))));
}

TEST(CliDecompile, RefusedBlockLeavesProjectUnchanged)
{
    TempProject source(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(source.addPage(QStringLiteral("DATA1"), QStringLiteral("VW10 16#1234, -5")));
    const QByteArray block = compileInProcess(source.path()).block;
    // The block must be longer than its header so that cutting one byte still leaves a block that
    // is past its header but short.
    ASSERT_GT(block.size(), blockformat::headerSize);

    TempProject target(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(target.addPage(QStringLiteral("OLD"), QStringLiteral("VB50 9")));
    const QString bad = target.dir() + QStringLiteral("/bad.blk");
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"truncated header", block.left(20)},
        {"one byte short", block.left(block.size() - 1)},
        {"one byte extra", block + '\0'},
        {"not a block", QByteArray("hello, this is not a compiled block at all.........")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses the same path; writeFile truncates it, so no bytes from the previous
        // case remain.
        writeFile(bad, c.bytes);
        const CliResult result = runCli({"decompile", target.path(), bad});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_TRUE(result.err.contains(bad.toUtf8()));
        // After each refusal the target's page list and page text are exactly as before, so a bad
        // block never replaces pages partway.
        EXPECT_EQ(target.pages(), QStringList({"OLD"}));
        EXPECT_EQ(target.pageText(QStringLiteral("OLD")), QStringLiteral("VB50 9"));
    }

    // A block path that does not exist is refused in the same way: one error line that names the
    // file, with the project unchanged.
    const CliResult missing =
        runCli({"decompile", target.path(), target.dir() + QStringLiteral("/none.blk")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(missing));
    EXPECT_TRUE(missing.err.contains("none.blk"));
    EXPECT_EQ(target.pages(), QStringList({"OLD"}));
}

} // namespace
