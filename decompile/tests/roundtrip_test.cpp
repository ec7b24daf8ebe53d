// Round trip over generated projects: pages -> compile -> decompile ->
// compile gives the same block (time stamp aside), so a decompile never
// changes the data a PLC receives.
#include "compiler/initdatblkcompiler.h"

#include "block/blockreader.h"
#include "block/datapagerecord.h"
#include "generatedproject.h"
#include "testproject.h"

#include <gtest/gtest.h>

#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Returns the page section of a block, or an empty array when the block cannot be read.
QByteArray sectionOf(const QByteArray &block)
{
    blockreader::BlockContents contents;
    if (!blockreader::readBlock(block, &contents))
        return QByteArray();
    return contents.section;
}

// Only the returned flag is reported; the error and reserved counts are discarded.
bool compile(const TempProject &project, QByteArray *block)
{
    int errors = 0;
    int reserved = 0;
    return InitDatBlkCompiler::compilePrjInitDatBlock(project.path(), *block, nullptr, errors,
                                                      reserved);
}

QString describe(const TempProject &project)
{
    QString text;
    for (const QString &name : project.pages())
        text += QStringLiteral("--- %1\n%2\n").arg(name, project.pageText(name));
    return text;
}

TEST(RoundTrip, CompileDecompileCompileGivesTheSameBlock)
{
    int valuesSeen = 0;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(seed);
        // Each seed gives a reproducible generated project, so a failing seed can be rerun alone.
        Rng rng(seed);
        bool usesSymbol = false;
        const GeneratedProject g = generate(rng, &usesSymbol);
        TempProject project;
        ASSERT_TRUE(project.isValid());
        ASSERT_TRUE(fillProject(project, g));
        const QString original = describe(project);

        QByteArray first;
        ASSERT_TRUE(compile(project, &first)) << original.toStdString();
        keepFuzzSeed("block", QStringLiteral("generated-%1").arg(seed), first);
        for (int p = 0; p < g.names.size(); ++p) {
            const QString page = g.lines[p].join(QLatin1Char('\n'));
            const QString name = QStringLiteral("generated-%1-%2").arg(seed).arg(p);
            keepFuzzSeed("pagetext", name, page.toUtf8());
            keepFuzzSeed("record", name, datapagerecord::encode(page));
        }
        ASSERT_TRUE(InitDatBlkCompiler::decompilePrjInitDatBlock(project.path(), first))
            << blockreader::firstFault(first).toStdString();
        EXPECT_EQ(project.pages(), g.names);
        const QString decompiled = describe(project);
        QByteArray second;
        ASSERT_TRUE(compile(project, &second)) << decompiled.toStdString();

        blockreader::BlockContents contents;
        ASSERT_TRUE(blockreader::readBlock(first, &contents));
        // Counts the values across all seeds for the size check at the end.
        valuesSeen += int(contents.valueCount);
        // The image bytes and the page section are compared on their own, so a failure shows which
        // part differs before the whole-block check.
        EXPECT_EQ(first.mid(36, int(contents.imageLength)),
                  second.mid(36, int(contents.imageLength)));
        EXPECT_EQ(sectionOf(first), sectionOf(second)) << "original:\n"
                                                       << original.toStdString() << "decompiled:\n"
                                                       << decompiled.toStdString();
        EXPECT_EQ(withoutStamp(first), withoutStamp(second));

        // The decompiled text is a fixed point: decompiling again gives it back.
        ASSERT_TRUE(InitDatBlkCompiler::decompilePrjInitDatBlock(project.path(), second));
        EXPECT_EQ(describe(project), decompiled);
        // Stops at the first failing seed so its messages are not buried.
        if (HasFailure())
            break;
    }
    // Guards against generated projects too small to test much.
    EXPECT_GT(valuesSeen, 1000);
}

} // namespace
