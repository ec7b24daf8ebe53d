// The page compiler over pages in memory: diagnostics in report order with
// the column and text of the offending token, the placed values, and a block
// byte-identical to the one a compile of the same pages in a project gives.
#include "block/blockreader.h"
#include "codegen/pagecompiler.h"
#include "compiler/compileproject.h"
#include "compiler/initdatblkcompiler.h"
#include "decompile/blockrender.h"
#include "testproject.h"

#include <errorshowlistwidget.h>
#include <prjproject.h>

#include <QFile>

#include <gtest/gtest.h>

namespace {

const char wrongSize[] = "ERROR 2773:The value is the wrong size for the address specified.";
const char undefined[] = "ERROR 2779:Undefined global symbol.";
const char overlap[] = "ERROR 2770:The address specified has already been assigned a value.";
const char range[] = "ERROR 2771:The address is not valid for the PLC type selected.";

codegen::CompileInput input(std::initializer_list<std::pair<const char *, const char *>> pages,
                            int vAreaSize = 65536)
{
    codegen::CompileInput in;
    for (const auto &p : pages) {
        codegen::SourcePage page;
        page.name = QString::fromUtf8(p.first);
        page.text = QString::fromUtf8(p.second);
        in.pages.append(page);
    }
    in.vAreaSize = vAreaSize;
    return in;
}

struct Expected {
    int page;
    int line;
    int column;
    int code;
    const char *token;
    const char *message;
};

void expectDiagnostics(const codegen::CompileOutput &out, std::initializer_list<Expected> expected)
{
    ASSERT_EQ(out.diagnostics.size(), int(expected.size()));
    int i = 0;
    for (const Expected &e : expected) {
        const codegen::Diagnostic &d = out.diagnostics.at(i++);
        SCOPED_TRACE(d.text.toStdString());
        EXPECT_EQ(d.pageIndex, e.page);
        EXPECT_EQ(d.line, e.line);
        EXPECT_EQ(d.column, e.column);
        EXPECT_EQ(d.code, e.code);
        EXPECT_EQ(d.token, QString::fromUtf8(e.token));
        EXPECT_EQ(d.message, QLatin1String(e.message));
        EXPECT_EQ(d.text, QStringLiteral("Init V Data Page %1:line %2,%3")
                              .arg(d.pageName)
                              .arg(e.line)
                              .arg(QLatin1String(e.message)));
    }
}

TEST(CompilePages, LineErrorsCarryTheirTokenAndColumn)
{
    codegen::CompileInput in =
        input({{"DATA1", "VB0 1\nVB1 1, 300\n  VW0 x"}, {"DATA2", "VD0 1e-46 // too small"}});
    in.priorErrorCount = 5;
    const codegen::CompileOutput out = codegen::compilePages(in);
    EXPECT_EQ(out.outcome, codegen::CompileOutput::LineErrors);
    expectDiagnostics(out, {{0, 2, 8, -5, "300", wrongSize},
                            {0, 3, 7, -2, "x", undefined},
                            {1, 1, 5, -5, "1e-46", wrongSize}});
    EXPECT_EQ(out.errorCount, 3);
    EXPECT_EQ(out.notices, QStringList{QStringLiteral("Block Size = 0 (bytes), 8 errors.")});
    EXPECT_TRUE(out.block.isEmpty());
}

// The line checker reads the page texts in place; what a diagnostic keeps
// must be its own. A line that is one token alone, or a token that is the
// whole line after trimming, is where a shared copy of the text would slip
// out. The texts are overwritten where they lie before the diagnostics are
// read.
TEST(CompilePages, DiagnosticsOutliveThePageTexts)
{
    codegen::CompileInput in = input({{"DATA1", "  XYZ  \nVB0\tQ\nVQ9 // note"}});
    const codegen::CompileOutput out = codegen::compilePages(in);
    in.pages[0].text.fill(QLatin1Char('#'));
    expectDiagnostics(out, {{0, 1, 3, -3, "XYZ", undefined},
                            {0, 2, 5, -2, "Q", undefined},
                            {0, 3, 1, -3, "VQ9", undefined}});
}

TEST(CompilePages, OverlapReportsBothAssignmentsEarlierFirst)
{
    const codegen::CompileOutput out =
        codegen::compilePages(input({{"DATA1", "VW4 1"}, {"DATA2", "\n VB5 7, 8"}}));
    expectDiagnostics(out, {{0, 1, 5, -7, "1", overlap}, {1, 2, 6, -7, "7", overlap}});
    EXPECT_EQ(out.notices, QStringList{QStringLiteral("Block Size = 0 (bytes), 2 errors.")});
}

TEST(CompilePages, ByteBeyondVMemoryIsReportedAtItsValue)
{
    const codegen::CompileOutput out = codegen::compilePages(input({{"P", "VB98 1, 2, 3"}}, 100));
    expectDiagnostics(out, {{0, 1, 12, -4, "3", range}});
}

TEST(CompilePages, PlacedValuesKnowTheirSource)
{
    const codegen::CompileOutput out = codegen::compilePages(
        input({{"DATA1", "VW10 16#1234, -5\n// c\nVB0 'AB'"}, {"DATA2", "VD20 1.5"}}));
    ASSERT_TRUE(out.success());
    EXPECT_EQ(out.notices, QStringList{QStringLiteral("Block Size = 24 (bytes), 0 errors.")});
    ASSERT_EQ(out.values.size(), 4);
    const struct {
        int address, length, tag, continuation, page, line, column;
        const char *token;
    } expected[] = {
        {10, 2, 10, 0, 0, 1, 6, "16#1234"},
        {12, 2, 12, 1, 0, 1, 15, "-5"},
        {0, 2, 29, 0, 0, 3, 5, "'AB'"},
        {20, 4, 23, 0, 1, 1, 6, "1.5"},
    };
    for (int i = 0; i < 4; ++i) {
        const codegen::PlacedValue &v = out.values.at(i);
        SCOPED_TRACE(v.token.toStdString());
        EXPECT_EQ(v.address, expected[i].address);
        EXPECT_EQ(v.length, expected[i].length);
        EXPECT_EQ(v.tag, expected[i].tag);
        EXPECT_EQ(v.continuation, expected[i].continuation);
        EXPECT_EQ(v.pageIndex, expected[i].page);
        EXPECT_EQ(v.line, expected[i].line);
        EXPECT_EQ(v.column, expected[i].column);
        EXPECT_EQ(v.token, QLatin1String(expected[i].token));
    }
    EXPECT_EQ(out.image.size(), 24);
    EXPECT_EQ(out.usedMap, QByteArray::fromHex("010100000000000000000101010100000000000001010101"));
}

// An empty '' occupies no byte but has a descriptor at its address: the
// image reaches that address, so the block decompiles. Where the '' lies
// inside the image, nothing changes.
TEST(CompilePages, EmptyStringBeyondTheOtherValuesKeepsTheBlockReadable)
{
    const struct {
        const char *text;
        int imageLength;
    } cases[] = {
        {"VB180 ''", 180}, {"VB5 1\nVB10 ''", 10}, {"VB0 ''", 1},
        {"VB0 1, ''", 1},  {"VB5 '', 7", 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const codegen::CompileOutput out = codegen::compilePages(input({{"P", c.text}}));
        ASSERT_TRUE(out.success());
        EXPECT_EQ(out.image.size(), c.imageLength);
        EXPECT_EQ(blockreader::firstFault(out.block), QString());
        const decompile::RenderOutput rendered = decompile::renderBlock(out.block);
        ASSERT_TRUE(rendered.success);
        ASSERT_EQ(rendered.pages.size(), 1);
        EXPECT_TRUE(rendered.pages.at(0).text.contains(QLatin1String("''")));
    }
}

// A '' whose address lies inside the bytes of a value on another line
// cannot stand at that address in the descriptor stream, which only moves
// forward. It is kept at the end of the value that covers it, and every
// later value keeps its address.
TEST(CompilePages, EmptyStringInsideAnotherValueKeepsLaterAddresses)
{
    const codegen::CompileOutput out =
        codegen::compilePages(input({{"P", "VB0 'ABCD' 5\nVB2 ''\nVB8 7, 8"}}));
    ASSERT_TRUE(out.success());
    EXPECT_EQ(blockreader::firstFault(out.block), QString());
    const decompile::RenderOutput rendered = decompile::renderBlock(out.block);
    ASSERT_TRUE(rendered.success);
    ASSERT_EQ(rendered.values.size(), 5);
    EXPECT_EQ(rendered.values.at(1).address, 4); // the empty string, behind 'ABCD'
    EXPECT_EQ(rendered.values.at(1).width, 0);
    EXPECT_EQ(rendered.values.at(2).address, 4);
    EXPECT_EQ(rendered.values.at(3).address, 8);
    EXPECT_EQ(rendered.values.at(4).address, 9);
    // The 5 keeps its byte but follows the empty string in the text; compiled
    // again, the text gives the same block.
    const QString text = rendered.pages.at(0).text;
    EXPECT_EQ(text, QStringLiteral("VB0    'ABCD'\nVB4    '', 5\nVB8    7, 8"));
    const codegen::CompileOutput again =
        codegen::compilePages(input({{"P", text.toUtf8().constData()}}));
    ASSERT_TRUE(again.success());
    EXPECT_EQ(again.block, out.block);
}

TEST(CompilePages, TooManyPagesIsRefusedWithOneError)
{
    codegen::CompileInput in;
    in.vAreaSize = 100;
    for (int i = 0; i < 129; ++i) {
        codegen::SourcePage page;
        page.name = QStringLiteral("P%1").arg(i);
        in.pages.append(page);
    }
    const codegen::CompileOutput out = codegen::compilePages(in);
    EXPECT_EQ(out.outcome, codegen::CompileOutput::Refused);
    EXPECT_EQ(out.errorCount, 1);
    EXPECT_TRUE(out.diagnostics.isEmpty());
    ASSERT_EQ(out.notices.size(), 1);
    EXPECT_TRUE(out.notices.at(0).startsWith(QStringLiteral("The project has 129 data pages")));
}

TEST(CompilePages, UnreadablePageEndsWithTheNoticeAfterEarlierErrors)
{
    codegen::CompileInput in = input({{"A", "VB0 x"}, {"B", "VB1 1"}});
    in.pages[1].textUnreadable = true;
    const codegen::CompileOutput out = codegen::compilePages(in);
    EXPECT_EQ(out.outcome, codegen::CompileOutput::Unreadable);
    EXPECT_EQ(out.diagnostics.size(), 1);
    EXPECT_EQ(out.errorCount, 1);
    EXPECT_EQ(out.notices, QStringList{codegen::unreadableProjectNotice()});
}

// Properties that cannot be read would drop a page's password from the block
// without a word: the compile ends with the notice and gives no block, even
// when every line is sound.
TEST(CompilePages, UnreadablePropertiesEndWithTheNoticeAndNoBlock)
{
    codegen::CompileInput in = input({{"A", "VB0 1"}, {"B", "VB1 2"}});
    in.pages[1].propertiesUnreadable = true;
    const codegen::CompileOutput out = codegen::compilePages(in);
    EXPECT_EQ(out.outcome, codegen::CompileOutput::Unreadable);
    EXPECT_TRUE(out.diagnostics.isEmpty());
    EXPECT_TRUE(out.block.isEmpty());
    EXPECT_EQ(out.notices, QStringList{codegen::unreadableProjectNotice()});
}

// The same pages, passwords and symbols compiled from a project and from
// memory give the same block, byte for byte.
// A check gives what a compile gives, but for the block and its page
// section, on clean pages, on line errors, on overlaps and on a refusal.
TEST(CompilePages, CheckGivesTheCompileWithoutItsBlock)
{
    const codegen::CompileInput inputs[] = {
        input({{"DATA1", "VB0 1, 2\nVW2 16#1234\nVD4 1.5\nVB8 'AB'"}, {"DATA2", "VB20 \"x$N\""}}),
        input({{"DATA1", "VB0 300\nVW1 1"}, {"DATA2", "Nowhere 1"}}),
        input({{"DATA1", "VW0 1"}, {"DATA2", "VB1 2\nVB99 1"}}, 64),
    };
    for (const codegen::CompileInput &in : inputs) {
        const codegen::CompileOutput compiled = codegen::compilePages(in);
        const codegen::CompileOutput checked = codegen::checkPages(in);
        EXPECT_EQ(checked.outcome, compiled.outcome);
        EXPECT_EQ(checked.errorCount, compiled.errorCount);
        EXPECT_EQ(checked.notices, compiled.notices);
        EXPECT_EQ(checked.image, compiled.image);
        EXPECT_EQ(checked.usedMap, compiled.usedMap);
        ASSERT_EQ(checked.diagnostics.size(), compiled.diagnostics.size());
        for (int i = 0; i < checked.diagnostics.size(); ++i)
            EXPECT_EQ(checked.diagnostics.at(i).text, compiled.diagnostics.at(i).text);
        EXPECT_TRUE(checked.block.isEmpty());
        EXPECT_TRUE(checked.pageSection.isEmpty());
    }
    EXPECT_TRUE(codegen::compilePages(inputs[0]).success());
}

// A limited check keeps the first diagnostics and counts all of them, for
// line errors and for overlaps alike.
TEST(CompilePages, LimitedCheckKeepsTheFirstAndCountsAll)
{
    const codegen::CompileInput inputs[] = {
        input({{"DATA1", "x\ny\nz\nVB0 300\nw"}}),
        input({{"DATA1", "VB0 1\nVB0 2\nVB0 3\nVB0 4"}}),
    };
    for (const codegen::CompileInput &in : inputs) {
        const codegen::CompileOutput all = codegen::compilePages(in);
        const codegen::CompileOutput limited = codegen::checkPages(in, 2);
        ASSERT_GT(all.diagnostics.size(), 2);
        ASSERT_EQ(limited.diagnostics.size(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(limited.diagnostics.at(i).text, all.diagnostics.at(i).text);
        EXPECT_EQ(limited.errorCount, all.errorCount);
        EXPECT_EQ(limited.notices, all.notices);
        EXPECT_EQ(limited.outcome, codegen::CompileOutput::LineErrors);
    }
}

TEST(CompilePages, SameBlockAsTheProjectCompile)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString page1 = QStringLiteral("VB0 1, 2 // bytes\nSpeed 16#1234\n\nVD8 -1.25, 'WXYZ'");
    const QString page2 = QStringLiteral("VB20 'AB', 2#101\nVW30 Limit");
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA1"), page1));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA2"), page2));
    ASSERT_TRUE(project.setPassword(QStringLiteral("DATA2"), QStringLiteral("ab")));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Speed"), QStringLiteral("VW4")));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Limit"), QStringLiteral("100")));

    QByteArray block;
    int errors = 0;
    int reserved = 0;
    ASSERT_TRUE(InitDatBlkCompiler::compilePrjInitDatBlock(project.path(), block, nullptr, errors,
                                                           reserved));

    codegen::CompileInput in = input({{"DATA1", ""}, {"DATA2", ""}});
    in.pages[0].text = page1;
    in.pages[1].text = page2;
    in.pages[1].passwordEnabled = true;
    in.pages[1].password = QStringLiteral("ab");
    in.stamp = getInitDataBlkDateTimeStamp(project.path());
    in.lookup = [](QString &name, QString *standsFor) {
        if (name == QLatin1String("Speed"))
            *standsFor = QStringLiteral("VW4");
        else if (name == QLatin1String("Limit"))
            *standsFor = QStringLiteral("100");
        else
            return 0;
        return 9;
    };
    const codegen::CompileOutput out = codegen::compilePages(in);
    ASSERT_TRUE(out.success());
    EXPECT_EQ(hexBytes(out.block), hexBytes(block));
    EXPECT_EQ(readFile(project.dir() + QStringLiteral("/usevinidb.dat")), out.usedMap);

    // The project read as a compile reads it gives the same block.
    const codegen::CompileOutput fromProject = initdat::compileProject(project.path());
    ASSERT_TRUE(fromProject.success());
    EXPECT_EQ(hexBytes(fromProject.block), hexBytes(block));
    EXPECT_EQ(fromProject.values.size(), out.values.size());
}

TEST(CompileProject, ReportsWithColumnsAndWritesNothing)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA1"), QStringLiteral("VB0 1\n\tVB1 7, Nope")));
    const codegen::CompileOutput out = initdat::compileProject(project.path());
    expectDiagnostics(out, {{0, 2, 9, -2, "Nope", undefined}});
    EXPECT_EQ(out.notices, QStringList{QStringLiteral("Block Size = 0 (bytes), 1 errors.")});
    EXPECT_FALSE(QFile::exists(project.dir() + QStringLiteral("/usevinidb.dat")));

    const codegen::CompileOutput missing =
        initdat::compileProject(project.dir() + QStringLiteral("/missing.idp"));
    EXPECT_EQ(missing.outcome, codegen::CompileOutput::Unreadable);
    EXPECT_EQ(missing.notices, QStringList{codegen::unreadableProjectNotice()});
}

} // namespace
