/*
 * Offers completion items for a page line by working out, from the cursor, what kind of text is
 * being typed. completion checks that the page and line exist and maps the editor column to a
 * compile column. inString then decides whether the cursor is inside a string literal, where
 * escapes are offered only right after a `$`. Otherwise tokenPlace finds the token index: index 0
 * gets address items, and later tokens get symbols standing for numbers or strings. Every item
 * carries a textEdit that replaces the text from the token start to the cursor. bytesNeeded
 * re-parses a line behind a probe address to measure the bytes its values take at a given width.
 */
#include "lsp/features/completion.h"

#include "lsp/analysis/lineindex.h"
#include "lsp/features/linecontext.h"
#include "syntax/addresssyntax.h"
#include "syntax/linetokenizer.h"
#include "syntax/tokenpatterns.h"

#include <QJsonObject>

namespace lsp {
namespace {

// CompletionItemKind values.
constexpr int kindValue = 12;
constexpr int kindKeyword = 14;
constexpr int kindVariable = 6;
constexpr int kindConstant = 21;

// One escape item: label is the text inserted, detail is the explanation shown beside it.
struct Escape {
    const char *label;
    const char *detail;
};

// The escapes of string literals (letters also in lower case, $L as $N),
// and the two-digit hexadecimal form.
const Escape escapes[] = {
    {"$$", "dollar sign"},
    {"$'", "single quote"},
    {"$\"", "double quote"},
    {"$N", "line feed (16#0A)"},
    {"$L", "line feed (16#0A)"},
    {"$P", "form feed (16#0C)"},
    {"$R", "carriage return (16#0D)"},
    {"$T", "tab (16#09)"},
    {"$00", "any byte: $ and two hexadecimal digits"},
};

// Builds a CompletionItem whose textEdit replaces `replace` with the label, so the client does not
// have to guess where the typed word begins.
QJsonObject item(const QString &label, int kind, const QString &detail, const Range &replace)
{
    QJsonObject object;
    object.insert(QStringLiteral("label"), label);
    object.insert(QStringLiteral("kind"), kind);
    if (!detail.isEmpty())
        object.insert(QStringLiteral("detail"), detail);
    object.insert(QStringLiteral("textEdit"), textEdit(replace, label));
    return object;
}

// Whether `character` lies inside a string literal, and the `$` right
// before it when that starts an escape (else -1): a walk from the line's
// start tracks quotes and escapes.
bool inString(const QString &line, int character, int *escape)
{
    QChar quote;
    int dollar = -1;
    // Only the text before the cursor matters, so the walk stops at the cursor or at the line's
    // end.
    for (int i = 0; i < character && i < line.size(); ++i) {
        const QChar c = line.at(i);
        // Inside a string, the character after `$` is consumed whatever it is, so `$'` does not
        // close a single-quoted literal.
        if (dollar >= 0) {
            dollar = -1; // the escaped character, whatever it is
            continue;
        }
        if (quote.isNull()) {
            // A `//` outside any quote starts a comment, so the cursor cannot be in a string.
            if (c == QLatin1Char('/') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('/'))
                return false;
            // Either quote kind opens a literal, and only the same kind closes it.
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                quote = c;
        } else if (c == QLatin1Char('$')) {
            dollar = i;
        } else if (c == quote) {
            quote = QChar();
        }
    }
    *escape = dollar >= 0 && dollar == character - 1 ? dollar : -1;
    return !quote.isNull();
}

// Each item replaces the range from the `$` to the cursor, so the typed `$` is overwritten by a
// label that starts with `$`.
QJsonArray escapeItems(int line, int start, int end)
{
    QJsonArray items;
    for (const Escape &escape : escapes) {
        items.append(item(QString::fromLatin1(escape.label), kindKeyword,
                          QString::fromLatin1(escape.detail), lineRange(line, start, end)));
    }
    return items;
}

// The token the position is in (its start) and its index in the line; a
// position after a separator starts a new token.
struct TokenPlace {
    int index = 0;
    int start = 0;
    bool inComment = false;
};

TokenPlace tokenPlace(const QString &line, int character)
{
    TokenPlace place;
    QVector<TokenSpan> spans;
    int comment = -1;
    // Passing `character` as the length tokenizes only the text before the cursor, so a comment is
    // reported only when it starts before the cursor.
    lineTokenSpans(line.constData(), character, &spans, &comment);
    if (comment >= 0) {
        place.inComment = true;
        return place;
    }
    // A cursor at the very end of the last span is typing inside that token. Otherwise it starts a
    // new one at the cursor. For "VB10 1" with the cursor at 6, the spans are [0,4] and [5,1],
    // giving index 1 and start 5. For "VB10 " with the cursor at 5, the only span ends at 4,
    // giving index 1 and start 5.
    const bool inToken = !spans.isEmpty() && spans.last().start + spans.last().length == character;
    place.index = inToken ? spans.size() - 1 : spans.size();
    place.start = inToken ? spans.last().start : character;
    return place;
}

// The width the address typed so far asks for: VW or VD, else byte.
int typedWidth(const QString &token)
{
    // Compares the first two letters without regard to case, so "vd3" gives 2. Empty text, "VB" or
    // anything else gives 0.
    const QString upper = token.left(2).toUpper();
    if (upper == QLatin1String("VW"))
        return 1;
    if (upper == QLatin1String("VD"))
        return 2;
    return 0;
}

QJsonArray addressItems(const ProjectAnalysis &analysis, int page, int line, const Range &replace,
                        const QString &typed)
{
    QJsonArray items;
    items.append(item(QStringLiteral("VB"), kindKeyword, QStringLiteral("byte address"), replace));
    items.append(item(QStringLiteral("VW"), kindKeyword, QStringLiteral("word address"), replace));
    items.append(
        item(QStringLiteral("VD"), kindKeyword, QStringLiteral("double word address"), replace));
    const LineIndex &index = analysis.lineIndex();
    const int width = typedWidth(typed);
    // The line's own entry is passed to firstFree so that its current bytes do not count as taken.
    const int self = index.find(page, line);
    const int previous = index.previous(page, line);
    // The search starts right after the bytes of the previous indexed line, or at 0 when there is
    // none.
    const int from =
        previous < 0 ? 0 : index.lines.at(previous).first + index.lines.at(previous).size;
    // The free run must hold the bytes the line's values need at the typed width. A negative
    // result means no room, and then no item is offered.
    const int free = index.firstFree(from, bytesNeeded(analysis, page, line, width), self);
    if (free >= 0)
        items.append(item(addressText(width, free), kindValue, QStringLiteral("first free address"),
                          replace));
    for (const PrjSymbolEntry &symbol : analysis.symbols) {
        int widthCode = 0;
        // Only symbols whose text isValidAddr accepts (result 0) within the project's V area are
        // offered at an address.
        if (isValidAddr(symbol.text, analysis.input.vAreaSize, widthCode) != 0)
            continue;
        QJsonObject entry = item(symbol.name, kindVariable, symbol.text, replace);
        if (!symbol.comment.isEmpty())
            entry.insert(QStringLiteral("documentation"), symbol.comment);
        items.append(entry);
    }
    return items;
}

QJsonArray valueItems(const ProjectAnalysis &analysis, const Range &replace)
{
    QJsonArray items;
    for (const PrjSymbolEntry &symbol : analysis.symbols) {
        // Only symbols whose text is a number or string token are offered as values.
        if (!isNumberToken(symbol.text) && !isStringToken(symbol.text))
            continue;
        QJsonObject entry = item(symbol.name, kindConstant, symbol.text, replace);
        if (!symbol.comment.isEmpty())
            entry.insert(QStringLiteral("documentation"), symbol.comment);
        items.append(entry);
    }
    return items;
}

} // namespace

int bytesNeeded(const ProjectAnalysis &analysis, int page, int line, int widthCode)
{
    const int least = widthBytes(widthCode);
    // A line of -1 leaves the text empty, which yields no spans and so only the width's own size.
    const QString text = line < 0 ? QString() : analysis.lineText(page, line);
    QVector<TokenSpan> spans;
    int comment = -1;
    lineTokenSpans(text.constData(), text.size(), &spans, &comment);
    // With fewer than two tokens there are no values, so only the width's bytes are needed.
    if (spans.size() < 2)
        return least;
    // The line's values behind an address of the width at 0.
    QString probe = text;
    // The address is swapped for one of the requested width at 0, so the values encode at that
    // width whatever the line's own address is.
    probe.replace(spans.first().start, spans.first().length, addressText(widthCode, 0));
    syntax::ParsedLine parsed;
    syntax::parseLine(probe, analysis.input.lookup, 1 << 16, &parsed);
    int size = 0;
    for (const syntax::ParsedValue &value : qAsConst(parsed.values))
        size += value.bytes.size();
    // Values encoding to 6 bytes at VD give 6. A line whose values take 0 bytes still gives 4 at
    // VD.
    return std::max(size, least);
}

QJsonArray completion(const ProjectAnalysis &analysis, int page, const Position &position)
{
    // lineText cannot tell a missing line from an empty one, so the page's newlines are counted
    // instead.
    if (page < 0 || page >= analysis.input.pages.size() || position.line < 0 ||
        analysis.input.pages.at(page).text.count(QLatin1Char('\n')) < position.line)
        return QJsonArray();
    const QString text = analysis.lineText(page, position.line);
    // The clamp keeps the column within the compiled line, so the walks and substrings below stay
    // in range.
    const int character = std::clamp(
        analysis.compileCharacter(page, position.line, position.character), 0, int(text.size()));
    const int line = position.line;
    int dollar = -1;
    if (inString(text, character, &dollar)) {
        if (dollar < 0)
            return QJsonArray();
        // Both ends are mapped back to editor columns because the client edits in editor
        // coordinates.
        return escapeItems(line, analysis.editorCharacter(page, line, dollar),
                           analysis.editorCharacter(page, line, character));
    }
    const TokenPlace place = tokenPlace(text, character);
    if (place.inComment)
        return QJsonArray();
    const Range replace = lineRange(line, analysis.editorCharacter(page, line, place.start),
                                    analysis.editorCharacter(page, line, character));
    // The first token is the address, and the part typed so far picks the width used for the
    // free-address item.
    if (place.index == 0)
        return addressItems(analysis, page, line, replace,
                            text.mid(place.start, character - place.start));
    return valueItems(analysis, replace);
}

} // namespace lsp
