// The outline of a page: one entry per assignment line, named by its bytes.
#include "analysisfixture.h"
#include "lsp/features/documentsymbols.h"

#include <gtest/gtest.h>

namespace {

// The range runs from start to end on the line; the selection covers the address or symbol token,
// e.g. 1..4 for " VB3".
QJsonObject entry(const char *name, const char *detail, int line, int end, int selectionStart,
                  int selectionEnd, int start = 0)
{
    return QJsonObject{
        {"name", name},
        {"detail", detail},
        {"kind", 13},
        {"range", lsp::toJson(lsp::lineRange(line, start, end))},
        {"selectionRange", lsp::toJson(lsp::lineRange(line, selectionStart, selectionEnd))}};
}

TEST(LspDocumentSymbols, OneEntryPerAssignmentLine)
{
    AnalysisFixture f;
    f.symbols = {symbol("Tail", "VD8")};
    f.pages = QStringList{
        QStringLiteral("// c\nVW10 1, 2\n\nTail 1\n VB3 'x'  // note\nVB4\nbad line\nVB5 1, 300"),
        QStringLiteral("VB1 5")};
    // DATA2 starts with a mark, so its entry is one character right: "VB1 5" gets range 1..6 and
    // selection 1..4.
    f.boms = {false, true};
    const lsp::ProjectAnalysis &a = f.build();
    const QJsonArray expected{
        entry("VB10..VB13", "(DATA1)", 1, 9, 0, 4), entry("VB8..VB11", "Tail (DATA1)", 3, 6, 0, 4),
        entry("VB3", "(DATA1)", 4, 17, 1, 4),       entry("VB4", "(DATA1)", 5, 3, 0, 3),
        entry("VB5", "(DATA1)", 7, 10, 0, 3),
    };
    EXPECT_EQ(lsp::documentSymbols(a, 0), expected);
    EXPECT_EQ(lsp::documentSymbols(a, 1), (QJsonArray{entry("VB1", "(DATA2)", 0, 6, 1, 4, 1)}));
    // Page index 2 does not exist in the fixture.
    EXPECT_TRUE(lsp::documentSymbols(a, 2).isEmpty());
}

} // namespace
