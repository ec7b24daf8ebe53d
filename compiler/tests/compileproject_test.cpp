// The host-facing compile into a block: the used-address file it writes, what
// it reports when that file cannot be written, and the compile's messages in
// the form the facade gives its error list.
#include "compiler/compileproject.h"
#include "compiler/initdatblkcompiler.h"
#include "testproject.h"

#include <errorshowlistwidget.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString usedPathOf(const TempProject &project)
{
    return project.dir() + QStringLiteral("/usevinidb.dat");
}

TEST(CompileProjectBlock, WritesTheUsedAddressFileAndSaysSo)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB1 1\nVW4 2")));
    // A stale file of another size is replaced.
    QFile stale(usedPathOf(project));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale contents");
    stale.close();
    initdat::UsedFileResult used;
    used.usedFileReason = QStringLiteral("left from before");
    const codegen::CompileOutput output = initdat::compileProjectBlock(project.path(), &used);
    ASSERT_TRUE(output.success());
    EXPECT_TRUE(used.usedFileWritten);
    EXPECT_TRUE(used.usedFileReason.isEmpty()) << used.usedFileReason.toStdString();
    EXPECT_EQ(hexBytes(readFile(usedPathOf(project))), QStringLiteral("00 01 00 00 01 01"));
    EXPECT_EQ(initdat::usedAddressFilePath(project.path()),
              QFileInfo(usedPathOf(project)).absoluteFilePath());
}

// A directory in the file's place stops every writer, root included. The
// block is still made; the result says why the file was not written.
TEST(CompileProjectBlock, UnwritableUsedAddressFileIsReportedWithItsReason)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB3 1")));
    ASSERT_TRUE(QDir(project.dir()).mkdir(QStringLiteral("usevinidb.dat")));
    initdat::UsedFileResult used;
    used.usedFileWritten = true;
    const codegen::CompileOutput output = initdat::compileProjectBlock(project.path(), &used);
    ASSERT_TRUE(output.success());
    EXPECT_FALSE(output.block.isEmpty());
    EXPECT_FALSE(used.usedFileWritten);
    EXPECT_EQ(used.usedFileReason, QStringLiteral("a directory or other non-file is in its place"));
    EXPECT_TRUE(QFileInfo(usedPathOf(project)).isDir());
}

// No block, no file: nothing was to be written, so there is no reason either.
TEST(CompileProjectBlock, FailedCompileWritesNoFileAndGivesNoReason)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 x")));
    initdat::UsedFileResult used;
    used.usedFileWritten = true;
    used.usedFileReason = QStringLiteral("left from before");
    const codegen::CompileOutput output = initdat::compileProjectBlock(project.path(), &used);
    EXPECT_FALSE(output.success());
    EXPECT_FALSE(used.usedFileWritten);
    EXPECT_TRUE(used.usedFileReason.isEmpty()) << used.usedFileReason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(usedPathOf(project)));
}

// The messages a host prints for the compile are those the facade hands its
// error list, whether the compile succeeds, fails on lines or cannot read the
// project.
TEST(CompileMessages, AreTheMessagesOfTheFacadesErrorList)
{
    const struct {
        const char *what;
        const char *pageText; // null: no project file at all
        bool compiles;
    } cases[] = {
        {"compiled", "VB1 1\nVW4 2", true},
        {"line errors", "VB0 1\nVB0 x\nVB200 1", false},
        {"no project", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
        QString path = project.path();
        if (c.pageText)
            ASSERT_TRUE(project.addPage(QStringLiteral("A"), QString::fromUtf8(c.pageText)));
        else
            path = project.dir() + QStringLiteral("/missing.idp");
        QByteArray block;
        ErrorShowListWidget list;
        int errorCount = 0;
        int reserved = 0;
        const bool produced =
            InitDatBlkCompiler::compilePrjInitDatBlock(path, block, &list, errorCount, reserved);
        initdat::UsedFileResult used;
        const codegen::CompileOutput output = initdat::compileProjectBlock(path, &used);
        EXPECT_EQ(produced, c.compiles);
        EXPECT_EQ(output.success(), c.compiles);
        EXPECT_FALSE(list.messages().isEmpty());
        EXPECT_EQ(initdat::compileMessages(output, path), list.messages());
    }
}

} // namespace
