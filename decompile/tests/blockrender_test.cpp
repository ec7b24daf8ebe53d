// The block decompiler over bytes in memory: the pages and texts a block
// gives, each rendered value with its line in the rebuilt text, the fallback
// page, and the reason a refused block gives its caller.
#include "block/blockformat.h"
#include "blockbuilder.h"
#include "codegen/pagecompiler.h"
#include "compiler/decompileproject.h"
#include "decompile/blockrender.h"
#include "testproject.h"

#include <gtest/gtest.h>

using testblock::bytes;
using testblock::desc;
using testblock::gap;

namespace {

// Builds one source page per name/text pair, in the given order, inside a 65536-byte V area. Only
// the last page gets a password, so the list must not be empty. Only the compiled block is
// returned; the rest of the compile output is dropped.
QByteArray compiled(std::initializer_list<std::pair<const char *, const char *>> pages)
{
    codegen::CompileInput in;
    in.vAreaSize = 65536;
    for (const auto &p : pages) {
        codegen::SourcePage page;
        page.name = QString::fromUtf8(p.first);
        page.text = QString::fromUtf8(p.second);
        in.pages.append(page);
    }
    in.pages.last().passwordEnabled = true;
    in.pages.last().password = QStringLiteral("pw");
    return codegen::compilePages(in).block;
}

TEST(RenderBlock, ValuesKnowTheirLineInTheRebuiltText)
{
    // DATA1 lists VW10 before VB0, and EMPTY has no text. This checks that the rebuilt text is
    // sorted by address and that an empty page still gets its own entry.
    const decompile::RenderOutput out = decompile::renderBlock(
        compiled({{"DATA1", "VW10 16#1234, -5\nVB0 1"}, {"EMPTY", ""}, {"DATA2", "VD20 1.5"}}));
    ASSERT_TRUE(out.success) << out.fault.text().toStdString();
    ASSERT_EQ(out.pages.size(), 3);
    EXPECT_EQ(out.pages[0].name, QStringLiteral("DATA1"));
    // Each rebuilt line is the address, four spaces, then the values joined by ", ". VB0 comes
    // first here even though it was written second.
    EXPECT_EQ(out.pages[0].text, QStringLiteral("VB0    1\nVW10    16#1234, -5"));
    EXPECT_EQ(out.pages[1].text, QString());
    EXPECT_EQ(out.pages[2].text, QStringLiteral("VD20    1.500000"));
    EXPECT_FALSE(out.pages[0].passwordEnabled);
    EXPECT_TRUE(out.pages[2].passwordEnabled);
    // The password "pw" comes back upper-cased and padded to four characters.
    EXPECT_EQ(out.pages[2].password, QStringLiteral("PW  "));
    EXPECT_TRUE(out.fallbackText.isEmpty());

    // Address 12 is VW10 plus its width of 2. Continuation 1 marks "-5" as the second value on the
    // VW10 line. Page index 2 is DATA2. Lines are counted from 1 within each page's own text.
    const struct {
        int address, width, tag, continuation, page, line;
        const char *text;
    } expected[] = {
        {0, 1, 3, 0, 0, 1, "1"},
        {10, 2, 10, 0, 0, 2, "16#1234"},
        {12, 2, 12, 1, 0, 2, "-5"},
        {20, 4, 23, 0, 2, 1, "1.500000"},
    };
    ASSERT_EQ(out.values.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const decompile::RenderedValue &v = out.values.at(i);
        SCOPED_TRACE(v.text.toStdString());
        EXPECT_EQ(v.address, expected[i].address);
        EXPECT_EQ(v.width, expected[i].width);
        EXPECT_EQ(v.tag, expected[i].tag);
        EXPECT_EQ(v.continuation, expected[i].continuation);
        EXPECT_EQ(v.pageIndex, expected[i].page);
        EXPECT_EQ(v.line, expected[i].line);
        EXPECT_EQ(v.text, QLatin1String(expected[i].text));
    }
}

TEST(RenderBlock, ContinuationFirstStaysOnLineOneAndUncoveredBytesFallBack)
{
    // A page whose first descriptor continues a line has no leading line feed
    // to drop; the uncovered 0xFF goes to the fallback text.
    const QByteArray raw =
        testblock::section({{"P", 0}}, 2, desc(3, 1, 0) + gap(1) + desc(3, 0, 0));
    const decompile::RenderOutput out =
        decompile::renderBlock(testblock::block(bytes({7, 0xFF, 9}), raw));
    ASSERT_TRUE(out.success) << out.fault.text().toStdString();
    EXPECT_EQ(out.pages[0].text, QStringLiteral(", 7\nVB2    9"));
    ASSERT_EQ(out.values.size(), 2);
    EXPECT_EQ(out.values[0].line, 1);
    EXPECT_EQ(out.values[1].line, 2);
    // The uncovered 0xFF falls back as a signed byte, which reads as -1.
    EXPECT_EQ(out.fallbackText, QStringLiteral("VB1     -1\n"));
    EXPECT_EQ(decompile::fallbackPageName(), QStringLiteral("_PLC_DATA0"));
}

TEST(RenderBlock, UncoveredBytesFallBackWhereverTheyLie)
{
    // Images around the eight-byte steps of the search for uncovered bytes;
    // every byte is a described value but the one at `at`, a gap over 0x90.
    // An uncovered zero byte never falls back.
    for (const int length : {2, 7, 8, 9, 15, 16, 17, 24, 25}) {
        for (int at = 0; at < length; ++at) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", uncovered at " << at);
            QByteArray image(length, char(5));
            QByteArray stream;
            for (int i = 0; i < length; ++i)
                stream += i == at ? gap(1) : desc(blockformat::TagByteUnsigned, 0, 0);
            // The value count is one less than the length because one byte is a gap and not a
            // value.
            const QByteArray raw = testblock::section({{"P", 0}}, quint32(length - 1), stream);
            image[at] = char(0x90);
            const decompile::RenderOutput out =
                decompile::renderBlock(testblock::block(image, raw));
            ASSERT_TRUE(out.success) << out.fault.text().toStdString();
            // 0x90 read as a signed byte is 144 - 256 = -112.
            EXPECT_EQ(out.fallbackText, QStringLiteral("VB%1     -112\n").arg(at));
            // The same stream over a zero byte must leave the fallback text empty.
            image[at] = 0;
            EXPECT_TRUE(
                decompile::renderBlock(testblock::block(image, raw)).fallbackText.isEmpty());
        }
    }
}

TEST(RenderBlock, EmptyBlockStandsForNoPages)
{
    // An empty input is not refused: it succeeds with emptyBlock set and no pages.
    const decompile::RenderOutput out = decompile::renderBlock(QByteArray());
    EXPECT_TRUE(out.success);
    EXPECT_TRUE(out.emptyBlock);
    EXPECT_TRUE(out.pages.isEmpty());
}

TEST(DecompileProject, RefusedBlockGivesItsReasonAndLeavesThePages)
{
    TempProject project;
    ASSERT_TRUE(project.addPage(QStringLiteral("KEEP"), QStringLiteral("VB0 1")));
    const QByteArray raw =
        testblock::section({{"P", 0}}, 2, desc(3, 0, 0) + gap(1) + desc(8, 0, 0));
    const QByteArray block = testblock::block(bytes({1, 2}), raw);

    const decompile::RenderOutput out = decompile::renderBlock(block);
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.fault.offset, 18);
    EXPECT_EQ(out.fault.area, QStringLiteral("page section"));

    QString refusal;
    EXPECT_FALSE(initdat::decompileProject(project.path(), block, &refusal));
    // The refusal text joins the fault's area, its offset and the reason.
    EXPECT_EQ(refusal, QStringLiteral("page section offset 18: invalid value type tag 8"));
    EXPECT_EQ(project.pages(), QStringList{QStringLiteral("KEEP")});

    ASSERT_TRUE(initdat::decompileProject(project.path(), compiled({{"NEW", "VB3 4"}}), &refusal));
    EXPECT_TRUE(refusal.isEmpty());
    EXPECT_EQ(project.pages(), QStringList{QStringLiteral("NEW")});
    EXPECT_EQ(project.pageText(QStringLiteral("NEW")), QStringLiteral("VB3    4"));
}

} // namespace
