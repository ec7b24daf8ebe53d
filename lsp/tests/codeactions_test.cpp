// Quick fixes: each one offered is applied to the project and the project
// then compiles clean; a fix that would collide with another line or bring
// up a new error is not offered.
#include "analysisfixture.h"
#include "lsp/features/codeactions.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

lsp::Range lines(int first, int last)
{
    return lsp::Range{lsp::Position{first, 0}, lsp::Position{last, 0}};
}

// The page texts and symbols.csv text with the action's edits applied.
struct Applied {
    QStringList pages;
    QString csv;
};

Applied apply(const AnalysisFixture &f, const QJsonObject &action)
{
    // Starts from the unedited pages and the CSV the fixture wrote, so the edits apply to the same
    // texts the analysis saw.
    Applied applied{f.pages, f.symbolsCsv()};
    const QJsonObject changes = action.value("edit").toObject().value("changes").toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // Edits are keyed by URI: a page URI maps to its page index, the symbols URI to the CSV,
        // and any other URI fails the test.
        const int page = f.analysis.pageUris.indexOf(it.key());
        if (page >= 0)
            applied.pages[page] = applyEdits(applied.pages.at(page), it.value().toArray());
        else if (it.key() == f.analysis.symbolsUri)
            applied.csv = applyEdits(applied.csv, it.value().toArray());
        else
            ADD_FAILURE() << "edit of an unknown URI " << it.key().toStdString();
    }
    return applied;
}

// The symbols of a CSV of plain rows (no quoted fields).
QList<PrjSymbolEntry> symbolsOf(const QString &csv)
{
    QList<PrjSymbolEntry> symbols;
    // Row 0 is the header; missing fields become empty, e.g. "Speed,0," gives name Speed, text 0
    // and an empty comment.
    const QStringList rows = csv.split('\n', Qt::SkipEmptyParts);
    for (int i = 1; i < rows.size(); ++i) {
        const QStringList fields = rows.at(i).split(',');
        symbols.append(PrjSymbolEntry{fields.value(0), fields.value(1), fields.value(2)});
    }
    return symbols;
}

struct FixCase {
    QStringList pages;
    QList<PrjSymbolEntry> symbols;
    int vAreaSize;
    // The 0-based line of DATA1 where the diagnostic is, and the code it must carry.
    int line; // of DATA1, with the diagnostic
    int error;
    const char *title;
    const char *fixedPage; // DATA1 after the fix
    const char *addedRow;  // the row appended to symbols.csv, or nullptr
};

TEST(LspCodeActions, EachFixMakesTheProjectCompileClean)
{
    const FixCase cases[] = {
        {{"VB0 1, 2, 3\nVB2 5, 6", "VW10 0"},
         {},
         1024,
         1,
         2770,
         "Move to VB3",
         "VB0 1, 2, 3\nVB3 5, 6",
         nullptr},
        {{"VW10 1, 2\nVB20 1", "VB0 1, 2, 3\nVB12 9"},
         {},
         1024,
         0,
         2770,
         "Move to VW3",
         "VW3 1, 2\nVB20 1",
         nullptr},
        {{"VB8 1\nVB30 1, 2, 3"}, {}, 32, 1, 2771, "Move to VB9", "VB8 1\nVB9 1, 2, 3", nullptr},
        {{"VB8 1\nVW31 7"}, {}, 32, 1, 2771, "Move to VW9", "VB8 1\nVW9 7", nullptr},
        {{"VB8 1\nTail 7"},
         {symbol("Tail", "VD30")},
         32,
         1,
         2771,
         "Move to VD9",
         "VB8 1\nVD9 7",
         nullptr},
        {{"VB10 300\nVB20 1"}, {}, 1024, 0, 2773, "Widen to VW10", "VW10 300\nVB20 1", nullptr},
        {{"vb10 1, 70000 // x"}, {}, 1024, 0, 2773, "Widen to VD10", "VD10 1, 70000 // x", nullptr},
        {{"VB12 1\nVB0 1, Speed"},
         {},
         1024,
         1,
         2779,
         "Add symbol Speed = 0 to symbols.csv",
         "VB12 1\nVB0 1, Speed",
         "Speed,0,"},
        // Words: 16#1234 is too large for a byte; 2..4 is too small for four bytes.
        {{"VB0 1, 2\nMotor 16#1234, 5\nVB5 1"},
         {symbol("Level", "1")},
         1024,
         1,
         2779,
         "Add symbol Motor = VW6 to symbols.csv",
         "VB0 1, 2\nMotor 16#1234, 5\nVB5 1",
         "Motor,VW6,"},
    };
    for (const FixCase &c : cases) {
        SCOPED_TRACE(c.title);
        AnalysisFixture f;
        f.pages = c.pages;
        f.symbols = c.symbols;
        f.vAreaSize = c.vAreaSize;
        f.withSymbolsCsv = true;
        const lsp::ProjectAnalysis &a = f.build();
        // The range covers only the diagnostic's line on page 0, and exactly one action must come
        // back.
        const QJsonArray actions = lsp::codeActions(a, 0, lines(c.line, c.line));
        ASSERT_EQ(actions.size(), 1) << QJsonDocument(actions).toJson().toStdString();
        const QJsonObject action = actions.at(0).toObject();
        EXPECT_EQ(action.value("title").toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(action.value("kind").toString(), QStringLiteral("quickfix"));
        // The action names the diagnostic it fixes, which must be the expected code on the
        // expected line.
        const QJsonObject fixed = action.value("diagnostics").toArray().at(0).toObject();
        EXPECT_EQ(fixed.value("code").toInt(), c.error);
        EXPECT_EQ(fixed.value("range").toObject().value("start").toObject().value("line").toInt(),
                  c.line);

        const Applied applied = apply(f, action);
        EXPECT_EQ(applied.pages.at(0), QString::fromUtf8(c.fixedPage));
        // An added symbol must be the last row with its newline; without one, the CSV must be
        // untouched.
        if (c.addedRow) {
            EXPECT_TRUE(applied.csv.endsWith(QString::fromUtf8(c.addedRow) + '\n'))
                << qPrintable(applied.csv);
        } else {
            EXPECT_EQ(applied.csv, f.symbolsCsv());
        }
        // A fresh build from the edited texts, with the symbols parsed back from the edited CSV,
        // proves the fix compiles clean; on failure the first diagnostic is printed.
        AnalysisFixture after;
        after.pages = applied.pages;
        after.symbols = symbolsOf(applied.csv);
        after.vAreaSize = c.vAreaSize;
        const lsp::ProjectAnalysis &b = after.build();
        EXPECT_TRUE(b.output.success())
            << (b.output.diagnostics.isEmpty() ? std::string()
                                               : b.output.diagnostics.at(0).text.toStdString());
    }
}

TEST(LspCodeActions, AFixThatWouldCollideOrBringANewErrorIsNotOffered)
{
    struct Case {
        const char *why;
        QStringList pages;
        int vAreaSize;
        bool symbolsCsv;
    } cases[] = {
        {"widening meets the next line, as word and as double word",
         {"VB10 300\nVB12 1\nVB11 2"},
         1024,
         true},
        {"no free room for either line of an overlap", {"VB0 1, 2, 3\nVW2 5"}, 4, true},
        {"the new symbol lets the compile reach an overlap", {"VB0 1, Speed\nVB0 2"}, 1024, true},
        {"no symbols.csv to add the symbol to", {"VB0 1, Speed"}, 1024, false},
        {"the name has the form of an address", {"VB0 1\nVB0 Vw5"}, 1024, true},
    };
    for (const Case &c : cases) {
        AnalysisFixture f;
        f.pages = c.pages;
        f.vAreaSize = c.vAreaSize;
        f.withSymbolsCsv = c.symbolsCsv;
        const lsp::ProjectAnalysis &a = f.build();
        // Ensures each case really has an error, so an empty action list means the fix was
        // withheld and not that nothing was wrong.
        ASSERT_FALSE(a.output.diagnostics.isEmpty()) << c.why;
        // lines(0, 5) covers every line of these one-page cases.
        EXPECT_EQ(lsp::codeActions(a, 0, lines(0, 5)), QJsonArray()) << c.why;
    }
}

TEST(LspCodeActions, OnlyTheLinesOfTheRangeAndOneActionForOneFix)
{
    AnalysisFixture f;
    // Line 1 assigns VB2 after line 0 and VB1 before line 2: it has two
    // diagnostics (at its values 4 and 3) that one move fixes.
    f.pages = QStringList{QStringLiteral("VB2 1\nVB1 3, 4\nVB1 5")};
    const lsp::ProjectAnalysis &a = f.build();
    // Lines past the page's end and a page index the fixture lacks both give no actions.
    EXPECT_TRUE(lsp::codeActions(a, 0, lines(5, 9)).isEmpty());
    EXPECT_TRUE(lsp::codeActions(a, 1, lines(0, 9)).isEmpty());
    const QJsonArray actions = lsp::codeActions(a, 0, lines(1, 1));
    ASSERT_EQ(actions.size(), 1);
    const QJsonObject action = actions.at(0).toObject();
    EXPECT_EQ(action.value("title").toString(), QStringLiteral("Move to VB3"));
    QStringList fixed;
    for (const QJsonValue &d : action.value("diagnostics").toArray())
        fixed.append(rangeText(f.pages.at(0), d.toObject().value("range").toObject()));
    fixed.sort();
    EXPECT_EQ(fixed.join(','), QStringLiteral("3,4"));
    // Moving line 0 away (to VB0) ends its overlap and leaves the others as
    // they were: it is offered too.
    const QJsonArray first = lsp::codeActions(a, 0, lines(0, 0));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.at(0).toObject().value("title").toString(), QStringLiteral("Move to VB0"));
}

} // namespace
