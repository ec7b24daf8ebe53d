// The index of assignment lines: the bytes each line assigns, which lines
// share bytes (within a page and across pages), and where a line of a given
// size still fits.
#include "analysisfixture.h"
#include "lsp/analysis/lineindex.h"

#include <gtest/gtest.h>

namespace {

// Checks the index that lsp::buildLineIndex builds from an analysed project. For each line that
// assigns bytes it records the page, line, first byte, byte count, width code and whether the line
// is complete. The tests also cover lookups by position, the lines that share bytes with each
// line, and the search for a free run of V memory. Each test fills an AnalysisFixture with symbols
// and page texts, builds it, and compares index.lines in order, so the rows of Expected follow the
// order of pages and then of lines. In these rows VB lines carry width code 0, VW 1 and VD 2.
struct Expected {
    int page;
    int line;
    int first;
    int size;
    int widthCode;
    bool complete;
};

TEST(LspLineIndex, RecordsTheBytesOfEveryLineWhoseAddressPassed)
{
    AnalysisFixture f;
    f.symbols = {symbol("Tail", "VD40")};
    f.pages =
        QStringList{QStringLiteral("// header\nVB0 1, 2, 'abc'\n\nVW8 16#1234, -1 // two words\n"
                                   "VD20 1.5\tINF\nTail 1\nVB30 1, 300\nnonsense here\nVB50"),
                    QStringLiteral("VB100 \"AB\"")};
    const lsp::LineIndex index = lsp::buildLineIndex(f.build());
    const Expected expected[] = {
        {0, 1, 0, 5, 0, true},   {0, 3, 8, 4, 1, true},   {0, 4, 20, 8, 2, true},
        {0, 5, 40, 4, 2, true},  {0, 6, 30, 1, 0, false}, {0, 8, 50, 0, 0, true},
        {1, 0, 100, 3, 0, true},
    };
    ASSERT_EQ(index.lines.size(), int(std::size(expected)));
    for (int i = 0; i < index.lines.size(); ++i) {
        const lsp::IndexedLine &l = index.lines.at(i);
        const Expected &e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(l.page, e.page);
        EXPECT_EQ(l.line, e.line);
        EXPECT_EQ(l.first, e.first);
        EXPECT_EQ(l.size, e.size);
        EXPECT_EQ(l.widthCode, e.widthCode);
        EXPECT_EQ(l.complete, e.complete);
        EXPECT_EQ(index.find(e.page, e.line), i);
    }
    EXPECT_EQ(index.find(0, 0), -1);    // a comment
    EXPECT_EQ(index.find(0, 7), -1);    // no address
    EXPECT_EQ(index.previous(0, 3), 0); // VB0 line
    EXPECT_EQ(index.previous(0, 1), -1);
    EXPECT_EQ(index.previous(1, 5), 6);

    // With 1 as the second argument only page 1's line is indexed, so page 0 positions are not
    // found and the 100 bytes from 0 count as free.
    const lsp::LineIndex second = lsp::buildLineIndex(f.analysis, 1);
    ASSERT_EQ(second.lines.size(), 1);
    EXPECT_EQ(second.lines.at(0).first, 100);
    EXPECT_EQ(second.find(1, 0), 0);
    EXPECT_EQ(second.find(0, 1), -1);
    EXPECT_TRUE(second.isFree(0, 100, -1));
}

TEST(LspLineIndex, LinesSharingBytesTouchAcrossPagesAndAdjacentOnesDoNot)
{
    AnalysisFixture f;
    f.pages = QStringList{QStringLiteral("VW10 1\nVB12 1, 2\nVD20 0"),   // 10..11, 12..13, 20..23
                          QStringLiteral("VB11 5\nVB23 'abc'\nVB30 1")}; // 11, 23..25, 30
    const lsp::LineIndex index = lsp::buildLineIndex(f.build());
    ASSERT_EQ(index.lines.size(), 6);
    // Entries are indexes into index.lines. VW10 (0) and VB11 (3) share byte 11, and VD20 (2) and
    // VB23 (4) share byte 23. VB12 (1) borders VW10 but shares no byte with it, so it touches
    // nothing.
    const QVector<int> touching[] = {{3}, {}, {4}, {0}, {2}, {}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(index.lines.at(i).touching, touching[i]) << i;
}

TEST(LspLineIndex, ManyLinesOnTheSameBytesKeepABoundedListAndSaySoThere)
{
    AnalysisFixture f;
    QString text;
    // Every line assigns byte 5 and the value i % 200 stays within a byte. Each line therefore
    // shares its byte with 299 others, more than the list keeps.
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("VB5 %1\n").arg(i % 200);
    f.pages = QStringList{text};
    const lsp::LineIndex index = lsp::buildLineIndex(f.build());
    ASSERT_EQ(index.lines.size(), 300);
    for (const lsp::IndexedLine &line : index.lines) {
        EXPECT_EQ(line.touching.size(), lsp::LineIndex::maxTouching);
        EXPECT_TRUE(line.moreTouching);
    }
}

TEST(LspLineIndex, FirstFreeSkipsGapsTooSmallAndWrapsToTheStart)
{
    AnalysisFixture f;
    f.vAreaSize = 32;
    // Taken: 10..11, 14..17, 18..31. Free: 0..9, 12..13.
    f.pages = QStringList{QStringLiteral("VB10 1, 2\nVD14 7\nVB18 'ABCDEFGHIJKLMN'")};
    const lsp::LineIndex index = lsp::buildLineIndex(f.build());
    // firstFree(from, size, except) gives the start of the first run of size free bytes found from
    // `from` on, going back to 0 when none fits before the end. It returns -1 when none fits
    // anywhere and does not count the bytes of line `except`. From 1 with size 10, 1..9 is one
    // byte short and 12..13 is too small, so the search wraps to 0. The largest gap is 10 bytes,
    // so a size of 11 fails.
    struct Case {
        int from, size, except, expected;
    } cases[] = {
        {12, 2, -1, 12},                 // the gap fits exactly
        {12, 3, -1, 0},                  // too small, nothing after it: from the start
        {0, 10, -1, 0},  {1, 10, -1, 0}, // wraps, the run reaching to `from`
        {0, 11, -1, -1},                 // nowhere
        {10, 4, 0, 10},                  // the line's own bytes do not count against it
        {12, 6, 1, 12},                  // 12..17 without the VD14 line
    };
    for (const Case &c : cases)
        EXPECT_EQ(index.firstFree(c.from, c.size, c.except), c.expected)
            << c.from << " " << c.size << " " << c.except;
    EXPECT_TRUE(index.isFree(12, 2, -1));
    EXPECT_FALSE(index.isFree(11, 2, -1));
    EXPECT_TRUE(index.isFree(11, 2, 0));
    EXPECT_FALSE(index.isFree(30, 4, 2)); // beyond V memory
}

} // namespace
