// Semantic tokens: every kind of token of a line, decoded from the relative
// encoding and compared with where each token is.
#include "analysisfixture.h"
#include "lsp/features/semantictokens.h"

#include <gtest/gtest.h>

namespace {

// Tests lsp::semanticTokens by decoding its output into absolute tokens and comparing them with
// where each token sits in the page text. Token holds one decoded token with its type and modifier
// names, and PrintTo makes gtest print it on failure as line:start+length type modifiers. decode
// looks up names through lsp::semanticTokensLegend, so the expected lists depend on the legend's
// names rather than its order.
struct Token {
    int line;
    int start;
    int length;
    QString type;
    QStringList modifiers;
    bool operator==(const Token &o) const
    {
        return line == o.line && start == o.start && length == o.length && type == o.type &&
               modifiers == o.modifiers;
    }
};

void PrintTo(const Token &t, std::ostream *os)
{
    *os << t.line << ":" << t.start << "+" << t.length << " " << t.type.toStdString() << " "
        << t.modifiers.join(',').toStdString();
}

QList<Token> decode(const QJsonObject &tokens)
{
    const QJsonObject legend = lsp::semanticTokensLegend();
    const QJsonArray types = legend.value("tokenTypes").toArray();
    const QJsonArray modifiers = legend.value("tokenModifiers").toArray();
    const QJsonArray data = tokens.value("data").toArray();
    QList<Token> list;
    int line = 0;
    int start = 0;
    // Each token takes five integers: line delta, start, length, type index and modifier bits. The
    // loop bound skips an incomplete last group, which the size check after the loop then reports.
    for (int i = 0; i + 4 < data.size(); i += 5) {
        const int deltaLine = data.at(i).toInt();
        line += deltaLine;
        // The start is relative to the previous token only on the same line. Tokens at 0:4 and
        // 0:11 are encoded as 0,4 and 0,7, and a token at 1:0 after them as 1,0.
        start = deltaLine == 0 ? start + data.at(i + 1).toInt() : data.at(i + 1).toInt();
        Token t{
            line, start, data.at(i + 2).toInt(), types.at(data.at(i + 3).toInt()).toString(), {}};
        const int bits = data.at(i + 4).toInt();
        // Bit m of the modifier value selects legend modifier m, so a value of 3 names the first
        // two modifiers.
        for (int m = 0; m < modifiers.size(); ++m) {
            if (bits & (1 << m))
                t.modifiers.append(modifiers.at(m).toString());
        }
        list.append(t);
    }
    EXPECT_EQ(data.size() % 5, 0);
    return list;
}

TEST(LspSemanticTokens, EveryKindOfTokenDecodesToItsPlace)
{
    AnalysisFixture f;
    f.symbols = {symbol("Level", "16#7F"), symbol("Tail", "VD8")};
    f.pages = QStringList{QStringLiteral("VD0 16#0A, 2#101, -7, 1.5, INF, Level // note\n"
                                         "Tail 'a$Nb$41'\n"
                                         "\tVB9 \"x$$\" //c\n"
                                         "bad! @@, 5\n"
                                         "\n"
                                         "VB1 'a$Q' // x 'y'")};
    const QList<Token> expected{
        {0, 0, 3, "variable", {}},        {0, 4, 5, "number", {"hex"}},
        {0, 11, 5, "number", {"binary"}}, {0, 18, 2, "number", {"decimal"}},
        {0, 22, 3, "number", {"real"}},   {0, 27, 3, "number", {"real"}},
        {0, 32, 5, "macro", {}},          {0, 38, 7, "comment", {}},
        {1, 0, 4, "macro", {}},           {1, 5, 2, "string", {}},
        {1, 7, 2, "regexp", {}},          {1, 9, 1, "string", {}},
        {1, 10, 3, "regexp", {}},         {1, 13, 1, "string", {}},
        {2, 1, 3, "variable", {}},        {2, 5, 2, "string", {}},
        {2, 7, 2, "regexp", {}},          {2, 9, 1, "string", {}},
        {2, 11, 3, "comment", {}},        {3, 9, 1, "number", {"decimal"}},
        {5, 0, 3, "variable", {}},        {5, 4, 5, "string", {}}, // $Q is no escape
        {5, 10, 8, "comment", {}},
    };
    EXPECT_EQ(decode(lsp::semanticTokens(f.build(), 0)), expected);
}

TEST(LspSemanticTokens, LineZeroOfAPageWithByteOrderMarkIsOneCharacterRight)
{
    AnalysisFixture f;
    f.pages = QStringList{QStringLiteral("VB1 5\nVB2 6")};
    f.boms = {true};
    const QList<Token> expected{{0, 1, 3, "variable", {}},
                                {0, 5, 1, "number", {"decimal"}},
                                {1, 0, 3, "variable", {}},
                                {1, 4, 1, "number", {"decimal"}}};
    EXPECT_EQ(decode(lsp::semanticTokens(f.build(), 0)), expected);
}

} // namespace
