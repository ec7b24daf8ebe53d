/*
 * Cuts each line of a page into semantic tokens and encodes them in the protocol's relative form.
 * lineTokens classifies the line checker's token spans: a global symbol anywhere is a macro, a
 * first token of symbol form is an address, later tokens may be numbers or strings, and a comment
 * closes the line. String literals are split around their escapes. semanticTokens then converts
 * each start to editor characters and writes five numbers per token, relative to the token before.
 * The legend lists types and modifiers in the same order as the enums, which is how the indexes
 * line up.
 */
#include "lsp/features/semantictokens.h"

#include "common/dollarescape.h"
#include "common/hexdigits.h"
#include "lsp/features/linecontext.h"
#include "syntax/tokenpatterns.h"

#include <QJsonArray>

namespace lsp {
namespace {

// Values are indexes into the legend's tokenTypes, in its order, so Escape is sent as regexp.
enum TokenType { Variable, Macro, Number, String, Escape, Comment };
// Single bits in the order of the legend's tokenModifiers; numberModifier sets exactly one per
// number.
enum Modifier { Hex = 1, Binary = 2, Decimal = 4, Real = 8 };

struct Token {
    int start = 0; // compile characters in the line
    int length = 0;
    int type = 0;
    int modifiers = 0;
};

int numberModifier(const QChar *s, int n)
{
    const QString text(s, n);
    // The prefixes are tested before the real markers, so 16#1E stays Hex although it contains an
    // E; anything without a prefix, point, exponent letter or INF is Decimal.
    if (text.startsWith(QLatin1String("16#")))
        return Hex;
    if (text.startsWith(QLatin1String("2#")))
        return Binary;
    if (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) ||
        text.contains(QLatin1Char('E')) || text.contains(QLatin1String("INF")))
        return Real;
    return Decimal;
}

// Length of the escape at s[i] (a `$`) of the inner text s[0..n), or 0
// when it is incomplete or unknown.
int escapeLength(const QChar *s, int n, int i)
{
    if (i + 1 >= n)
        return 0;
    // A known letter after $ makes a two-character escape; otherwise two hex digits make three,
    // and a lone $ at the end gives 0.
    if (common::letterEscapeByte(s[i + 1].unicode()) >= 0)
        return 2;
    if (i + 2 < n && common::hexDigitValue(s[i + 1].unicode()) >= 0 &&
        common::hexDigitValue(s[i + 2].unicode()) >= 0)
        return 3;
    return 0;
}

// A string literal at `start`: string pieces around its escapes.
void appendString(const QChar *s, int start, int length, QVector<Token> *tokens)
{
    // inner skips the opening quote and n drops both quotes, so escapes are looked for only
    // inside; the quotes fall into the first and last string pieces. For 'a$41b' at 0 with length
    // 7 this gives String{0,2}, Escape{2,3}, String{5,2}.
    const QChar *inner = s + start + 1;
    const int n = length - 2;
    int piece = start; // where the current string piece began
    for (int i = 0; i < n; ++i) {
        if (inner[i] != QLatin1Char('$'))
            continue;
        const int escape = escapeLength(inner, n, i);
        // An unknown or cut-off escape stays part of the surrounding string piece.
        if (escape == 0)
            continue;
        const int at = start + 1 + i;
        if (at > piece)
            tokens->append(Token{piece, at - piece, String, 0});
        tokens->append(Token{at, escape, Escape, 0});
        piece = at + escape;
        // Skips the escape's remaining characters so that a $ inside it is not read again.
        i += escape - 1;
    }
    if (start + length > piece)
        tokens->append(Token{piece, start + length - piece, String, 0});
}

void lineTokens(const QChar *s, int length, const QHash<QString, int> &symbols,
                QVector<Token> *tokens)
{
    int comment = -1;
    QVector<TokenSpan> spans;
    lineTokenSpans(s, length, &spans, &comment);
    for (int k = 0; k < spans.size(); ++k) {
        const TokenSpan span = spans.at(k);
        const QChar *t = s + span.start;
        const QString name = symbolNameOf(QString(t, span.length));
        // The order of tests matters: a known symbol wins over the address and number readings,
        // only the first token can be an address, and numbers and strings are looked for only
        // after it.
        if (!name.isEmpty() && symbols.contains(name))
            tokens->append(Token{span.start, span.length, Macro, 0});
        else if (k == 0 && !name.isEmpty())
            tokens->append(Token{span.start, span.length, Variable, 0});
        else if (k > 0 && isNumberToken(t, span.length))
            tokens->append(Token{span.start, span.length, Number, numberModifier(t, span.length)});
        else if (k > 0 && isStringToken(t, span.length))
            appendString(s, span.start, span.length, tokens);
    }
    // The comment is appended after all other tokens, which keeps the tokens in ascending order.
    if (comment >= 0)
        tokens->append(Token{comment, length - comment, Comment, 0});
}

QJsonArray strings(std::initializer_list<const char *> names)
{
    QJsonArray array;
    for (const char *name : names)
        array.append(QString::fromLatin1(name));
    return array;
}

} // namespace

QJsonObject semanticTokensLegend()
{
    QJsonObject legend;
    legend.insert(QStringLiteral("tokenTypes"),
                  strings({"variable", "macro", "number", "string", "regexp", "comment"}));
    legend.insert(QStringLiteral("tokenModifiers"), strings({"hex", "binary", "decimal", "real"}));
    return legend;
}

QJsonObject semanticTokens(const ProjectAnalysis &analysis, int page)
{
    QJsonArray data;
    if (page >= 0 && page < analysis.input.pages.size()) {
        const QString &text = analysis.input.pages.at(page).text;
        // Built once per page and shared by all its lines.
        const QHash<QString, int> symbols = symbolsByName(analysis);
        QVector<Token> tokens;
        int previousLine = 0;
        int previousStart = 0;
        forEachLine(text, [&](int line, int from, int length) {
            tokens.clear();
            lineTokens(text.constData() + from, length, symbols, &tokens);
            for (const Token &token : qAsConst(tokens)) {
                const int start = analysis.editorCharacter(page, line, token.start);
                data.append(line - previousLine);
                data.append(line == previousLine ? start - previousStart : start);
                data.append(token.length);
                data.append(token.type);
                data.append(token.modifiers);
                previousLine = line;
                previousStart = start;
            }
        });
    }
    QJsonObject result;
    result.insert(QStringLiteral("data"), data);
    return result;
}

} // namespace lsp
