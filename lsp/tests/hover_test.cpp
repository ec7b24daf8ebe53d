// Hover: the bytes a line and a value assign, how a value reads back, what a
// symbol stands for, and the lines that assign the same bytes.
#include "analysisfixture.h"
#include "lsp/features/hover.h"

#include <gtest/gtest.h>

namespace {

QString hoverText(const lsp::ProjectAnalysis &a, int page, lsp::Position p)
{
    // A null hover gives an empty string here.
    return lsp::hover(a, page, p).toObject().value("contents").toObject().value("value").toString();
}

struct Case {
    const char *line;
    int character;
    QStringList parts;  // all in the hover text
    const char *absent; // not in it (or nullptr)
};

TEST(LspHover, ShowsTheBytesOfLinesAndValues)
{
    // The character picks the token: inside the address gives the whole line, inside a value gives
    // that value alone. E.g. VW10 16#1234, -5 fills VB10..VB13 with 12 34 FF FB, and -5 alone is
    // FF FB. With 300 failing in a byte, only the first two values are shown.
    const Case cases[] = {
        {"VW10 16#1234, -5", 1, {"**VB10..VB13** (word)", "`12 34 FF FB`"}, "Decompiles"},
        {"VW10 16#1234, -5",
         14,
         {"**-5** at VB12..VB13", "`FF FB`", "Decompiles as `-5`"},
         "12 34"},
        {"VD0 1.5, -2.0",
         5,
         {"**1.5** at VB0..VB3", "`3F C0 00 00`", "Decompiles as `1.500000`"},
         nullptr},
        {"VD0 1.5, -2.0", 2, {"**VB0..VB7** (double word)", "`3F C0 00 00 C0 00 00 00`"}, nullptr},
        {"VB20 \"AB\", 'C'  // text", 2, {"**VB20..VB23** (byte)", "`02 41 42 43`"}, nullptr},
        {"VB20 \"AB\", 'C'", 6, {"at VB20..VB22", "`02 41 42`", "Decompiles as `\"AB\"`"}, "43"},
        {"VB20 \"AB\", 'C'", 11, {"**'C'** at VB23", "`43`", "Decompiles as `'C'`"}, nullptr},
        {"VB3 16#0A", 6, {"`0A`", "Decompiles as `16#0A`"}, nullptr},
        {"VW4", 1, {"**VW4** (word)"}, "Bytes"},
        {"VB4 1, 2, 300, 4",
         1,
         {"**VB4..VB5** (byte)", "`01 02`", "Value 3 of the line fails"},
         nullptr},
    };
    for (const Case &c : cases) {
        AnalysisFixture f;
        f.pages = QStringList{QString::fromUtf8(c.line)};
        const QString text = hoverText(f.build(), 0, at(0, c.character));
        for (const QString &part : c.parts)
            EXPECT_TRUE(text.contains(part))
                << c.line << " @" << c.character << ": " << qPrintable(text);
        if (c.absent) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(c.absent)))
                << c.line << ": " << qPrintable(text);
        }
    }
}

TEST(LspHover, RangeIsTheTokenAndNothingOutsideTokens)
{
    AnalysisFixture f;
    // In "  VW10   7 // comment", character 9 is the "7" and character 14 lies in the comment.
    f.pages = QStringList{QStringLiteral("  VW10   7 // comment\n\n")};
    const lsp::ProjectAnalysis &a = f.build();
    const QJsonObject h = lsp::hover(a, 0, at(0, 9)).toObject();
    EXPECT_EQ(rangeText(a.input.pages.at(0).text, h.value("range").toObject()),
              QStringLiteral("7"));
    // Leading spaces, a comment, a blank line and a line past the end give no hover, and neither
    // does page 3.
    for (const lsp::Position p : {at(0, 0), at(0, 14), at(1, 0), at(5, 0)})
        EXPECT_TRUE(lsp::hover(a, 0, p).isNull()) << p.line << ":" << p.character;
    EXPECT_TRUE(lsp::hover(a, 3, at(0, 3)).isNull());
}

TEST(LspHover, OverlapNamesBothPlaces)
{
    AnalysisFixture f;
    f.pages = QStringList{QStringLiteral("VW10 1"), QStringLiteral("VB0 1\nVB11 5\nVB12 6")};
    const lsp::ProjectAnalysis &a = f.build();
    const QString text = hoverText(a, 1, at(1, 1));
    EXPECT_TRUE(text.contains("page DATA1 (DATA1.txt), line 1: VB10..VB11")) << qPrintable(text);
    EXPECT_TRUE(text.contains("page DATA2 (DATA2.txt), line 2: VB11")) << qPrintable(text);
    const QString other = hoverText(a, 1, at(2, 1));
    EXPECT_FALSE(other.contains("also assigned")) << qPrintable(other);
}

TEST(LspHover, SymbolsShowTheirTextCommentAndWhatTheyResolveTo)
{
    AnalysisFixture f;
    f.symbols = {symbol("Level", "16#7F", "fill level"), symbol("Tail", "VD8")};
    // Tail stands for VD8 and takes two double words, Level (16#7F) and 1, giving 00 00 00 7F 00
    // 00 00 01 at VB8..VB15.
    f.pages = QStringList{QStringLiteral("VB0 Level\nTail Level, 1")};
    const lsp::ProjectAnalysis &a = f.build();
    const QString value = hoverText(a, 0, at(0, 6));
    EXPECT_TRUE(value.contains("Symbol `Level` stands for `16#7F`: fill level"))
        << qPrintable(value);
    EXPECT_TRUE(value.contains("`7F`")) << qPrintable(value);
    const QString address = hoverText(a, 0, at(1, 2));
    EXPECT_TRUE(address.contains("Symbol `Tail` stands for `VD8`")) << qPrintable(address);
    EXPECT_TRUE(address.contains("**VB8..VB15** (double word)")) << qPrintable(address);
    EXPECT_TRUE(address.contains("`00 00 00 7F 00 00 00 01`")) << qPrintable(address);
}

TEST(LspHover, LineZeroOfAPageWithByteOrderMarkIsOneCharacterRight)
{
    AnalysisFixture f;
    f.pages = QStringList{QStringLiteral("VB1 55")};
    f.boms = {true};
    const lsp::ProjectAnalysis &a = f.build();
    // Editor character 4 is compile character 3: the end of the address.
    const QJsonObject h = lsp::hover(a, 0, at(0, 4)).toObject();
    EXPECT_TRUE(
        h.value("contents").toObject().value("value").toString().contains("**VB1** (byte)"));
    // The reply range is in editor characters: "VB1" covers 1..4 rather than 0..3.
    EXPECT_EQ(h.value("range").toObject(), lsp::toJson(lsp::lineRange(0, 1, 4)));
}

} // namespace
