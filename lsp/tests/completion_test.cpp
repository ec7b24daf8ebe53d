// Completion: address prefixes, the first free address where the line fits,
// symbols by what they stand for, and the escapes of string literals.
#include "analysisfixture.h"
#include "lsp/features/completion.h"

#include <gtest/gtest.h>

namespace {

QStringList labels(const QJsonArray &items)
{
    QStringList list;
    for (const QJsonValue &item : items)
        list.append(item.toObject().value("label").toString());
    return list;
}

QJsonObject itemNamed(const QJsonArray &items, const QString &label)
{
    for (const QJsonValue &item : items) {
        if (item.toObject().value("label").toString() == label)
            return item.toObject();
    }
    return QJsonObject();
}

QString firstFree(const QJsonArray &items)
{
    for (const QJsonValue &item : items) {
        if (item.toObject().value("detail").toString() == QLatin1String("first free address"))
            return item.toObject().value("label").toString();
    }
    return QString();
}

TEST(LspCompletion, FirstFreeAddressFitsTheWholeLineAfterThePreviousOne)
{
    struct Case {
        const char *line; // the line at the cursor (line 1 of DATA1)
        int character;
        const char *expected;
    } cases[] = {
        // 12..15 is free but too small for eight bytes; 17..24 would meet
        // VB20 of the other page.
        {"VD 1.5, 2.5", 2, "VD21"},
        {"VD", 2, "VD12"},         // four bytes fit the gap
        {"", 0, "VB12"},           // a new line: one byte
        {"VW 1, 2, 3", 2, "VW21"}, // six bytes as words
        {"V 1, 2, 3", 1, "VB12"},  // "V" asks for no width: three bytes
        {"VW 'ab'", 2, "VW12"},
        {"VB12 1, 2, 3, 4", 3, "VB12"}, // the line's own bytes do not hold it back
    };
    for (const Case &c : cases) {
        AnalysisFixture f;
        f.pages = QStringList{
            QStringLiteral("VB10 1, 2\n%1\nVB16 1\nVB99 0").arg(QString::fromUtf8(c.line)),
            QStringLiteral("VB20 0")};
        const QJsonArray items = lsp::completion(f.build(), 0, at(1, c.character));
        EXPECT_EQ(firstFree(items), QString::fromUtf8(c.expected)) << c.line;
    }
}

TEST(LspCompletion, SymbolsAreOfferedByWhatTheyStandFor)
{
    AnalysisFixture f;
    f.symbols = {symbol("Level", "16#7F", "fill level"), symbol("Name", "'AB'"),
                 symbol("Tail", "VD8", "last word"), symbol("Odd", "foo")};
    f.pages = QStringList{QStringLiteral("VB0 1, L\nT")};
    const lsp::ProjectAnalysis &a = f.build();

    const QJsonArray address = lsp::completion(a, 0, at(1, 1));
    EXPECT_EQ(labels(address).join(','), QStringLiteral("VB,VW,VD,VB1,Tail"));
    const QJsonObject tail = itemNamed(address, "Tail");
    EXPECT_EQ(tail.value("detail").toString(), QStringLiteral("VD8"));
    EXPECT_EQ(tail.value("documentation").toString(), QStringLiteral("last word"));
    EXPECT_EQ(tail.value("textEdit").toObject().value("range").toObject(),
              lsp::toJson(lsp::lineRange(1, 0, 1)));

    const QJsonArray values = lsp::completion(a, 0, at(0, 8));
    EXPECT_EQ(labels(values).join(','), QStringLiteral("Level,Name"));
    EXPECT_EQ(itemNamed(values, "Level").value("documentation").toString(), "fill level");
    EXPECT_EQ(itemNamed(values, "Level").value("textEdit").toObject().value("range").toObject(),
              lsp::toJson(lsp::lineRange(0, 7, 8)));
}

TEST(LspCompletion, EscapesAfterADollarInsideAStringOnly)
{
    AnalysisFixture f;
    f.pages = QStringList{QStringLiteral("VB0 'a$\nVB0 'ab\nVB0 'a$$\nVB0 1 // 'x$\nVB0 \"a'$")};
    const lsp::ProjectAnalysis &a = f.build();
    const QJsonArray escapes = lsp::completion(a, 0, at(0, 7));
    for (const char *label : {"$$", "$'", "$\"", "$N", "$L", "$P", "$R", "$T"})
        EXPECT_TRUE(labels(escapes).contains(QString::fromLatin1(label))) << label;
    EXPECT_EQ(itemNamed(escapes, "$N").value("textEdit").toObject(),
              lsp::textEdit(lsp::lineRange(0, 6, 7), "$N"));
    // Inside a string without a dollar, after an escaped dollar, in a comment.
    EXPECT_TRUE(lsp::completion(a, 0, at(1, 7)).isEmpty());
    EXPECT_TRUE(lsp::completion(a, 0, at(2, 8)).isEmpty());
    EXPECT_TRUE(lsp::completion(a, 0, at(3, 12)).isEmpty());
    EXPECT_TRUE(lsp::completion(a, 0, at(9, 0)).isEmpty()); // no such line
    // A quote of the other kind does not end the string.
    EXPECT_EQ(labels(lsp::completion(a, 0, at(4, 8))), labels(escapes));
}

} // namespace
