// Definition and references: a symbol to its row in symbols.csv and to its
// uses in every page, an address to the lines that assign the same bytes.
#include "analysisfixture.h"
#include "lsp/features/navigation.h"

#include <gtest/gtest.h>

namespace {

// Tests go-to-definition and find-references over an analysed project. loc builds the expected
// Location on one line with the end character exclusive, so "Level" at 0 ends at 5. SymbolProject
// builds two pages whose symbol uses sit among addresses, strings, comments and longer names, with
// a symbols.csv whose header is row 0. A page of -1 stands for symbols.csv.
QJsonObject loc(const QString &uri, int line, int start, int end)
{
    return lsp::location(uri, lsp::lineRange(line, start, end));
}

struct SymbolProject {
    AnalysisFixture f;
    SymbolProject()
    {
        // Row 0 of symbols.csv is the header, so Level is row 1 and Tail row 2.
        f.symbols = {symbol("Level", "16#7F"), symbol("Tail", "VD8")}; // rows 1 and 2
        f.withSymbolsCsv = true;
        // Only the whole name outside strings and comments is a use, so Level:x counts and Levels
        // does not.
        f.pages = QStringList{
            QStringLiteral("VB0 Level, 1\nTail Level // Level in a comment\nVB20 'Level'"),
            QStringLiteral("VB30 Level:x\nVB31 Levels\n\tVB32\tLevel")};
        f.build();
    }
};

TEST(LspDefinition, ASymbolGoesToItsRow)
{
    SymbolProject p;
    const lsp::ProjectAnalysis &a = p.f.analysis;
    // Any character inside the name leads to the row, and the location spans the name from
    // character 0.
    EXPECT_EQ(lsp::definition(a, 0, at(0, 5)), QJsonValue(loc(a.symbolsUri, 1, 0, 5)));
    EXPECT_EQ(lsp::definition(a, 0, at(1, 0)), QJsonValue(loc(a.symbolsUri, 2, 0, 4)));
    EXPECT_EQ(lsp::definition(a, 1, at(0, 8)), QJsonValue(loc(a.symbolsUri, 1, 0, 5)));
    // An address, a string that holds the name, a comment, a name no symbol has.
    for (const auto &[page, position] : {std::pair{0, at(0, 1)}, std::pair{0, at(2, 8)},
                                         std::pair{0, at(1, 20)}, std::pair{1, at(1, 7)}})
        EXPECT_TRUE(lsp::definition(a, page, position).isNull()) << page << " " << position.line;
}

TEST(LspDefinition, NoRowWithoutSymbolsCsv)
{
    AnalysisFixture f;
    f.symbols = {symbol("Level", "16#7F")};
    f.pages = QStringList{QStringLiteral("VB0 Level")};
    EXPECT_TRUE(lsp::definition(f.build(), 0, at(0, 5)).isNull());
}

TEST(LspReferences, ASymbolIsFoundInEveryPage)
{
    SymbolProject p;
    const lsp::ProjectAnalysis &a = p.f.analysis;
    const QString one = a.pageUris.at(0);
    const QString two = a.pageUris.at(1);
    const QJsonArray uses{loc(one, 0, 4, 9), loc(one, 1, 5, 10), loc(two, 0, 5, 10),
                          loc(two, 2, 6, 11)};
    EXPECT_EQ(lsp::references(a, 0, at(0, 6), false), uses);
    QJsonArray withRow = uses;
    withRow.prepend(loc(a.symbolsUri, 1, 0, 5));
    // When the declaration is asked for, the row in symbols.csv comes first.
    EXPECT_EQ(lsp::references(a, 1, at(2, 7), true), withRow);
    // From the row in symbols.csv.
    EXPECT_EQ(lsp::references(a, -1, at(1, 0), true), withRow);
    EXPECT_EQ(lsp::references(a, -1, at(2, 0), false), (QJsonArray{loc(one, 1, 0, 4)}));
    EXPECT_TRUE(lsp::references(a, -1, at(0, 0), true).isEmpty()); // the header
}

TEST(LspReferences, AnAddressFindsTheLinesOnItsBytes)
{
    AnalysisFixture f;
    // Bytes assigned: VW10 10..11, VB12 12, VD8 8..11 and VB11 11.
    f.pages = QStringList{QStringLiteral("VW10 1\nVB12 1"), QStringLiteral("  VD8 0\nVB11 5")};
    const lsp::ProjectAnalysis &a = f.build();
    const QString one = a.pageUris.at(0);
    const QString two = a.pageUris.at(1);
    // From VW10 without its own line, VD8 and VB11 share bytes with it, while VB12 only borders
    // it.
    EXPECT_EQ(lsp::references(a, 0, at(0, 2), false),
              (QJsonArray{loc(two, 0, 2, 5), loc(two, 1, 0, 4)}));
    // With the declaration, the line under the cursor comes first, then the others in page order.
    EXPECT_EQ(lsp::references(a, 1, at(1, 0), true),
              (QJsonArray{loc(two, 1, 0, 4), loc(one, 0, 0, 4), loc(two, 0, 2, 5)}));
    EXPECT_TRUE(lsp::references(a, 0, at(1, 1), false).isEmpty());
    EXPECT_TRUE(lsp::references(a, 0, at(0, 5), false).isEmpty()); // a value
}

} // namespace
