/*
 * Shared helpers for the language features. They map a cursor to a parsed line and token, split a
 * line into trimmed token spans that stop before any comment, look up symbols by name, and format
 * V addresses and byte ranges. lineContextAt is the usual entry: it parses the whole line with
 * value texts kept and records which token the compile column falls in.
 */
#include "lsp/features/linecontext.h"

#include "syntax/linetokenizer.h"
#include "syntax/tokenpatterns.h"

namespace lsp {

QString symbolNameOf(const QString &token)
{
    // Only the text before the first colon is tested. "MOTOR:X" gives "MOTOR" if that is a symbol
    // name token, otherwise an empty string.
    const int colon = token.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? token : token.left(colon);
    return isSymbolNameToken(name) ? name : QString();
}

QHash<QString, int> symbolsByName(const ProjectAnalysis &analysis)
{
    QHash<QString, int> byName;
    byName.reserve(analysis.symbols.size());
    for (int i = 0; i < analysis.symbols.size(); ++i) {
        // A name listed twice keeps its earliest row.
        if (!byName.contains(analysis.symbols.at(i).name))
            byName.insert(analysis.symbols.at(i).name, i);
    }
    return byName;
}

bool lineContextAt(const ProjectAnalysis &analysis, int page, int line, int editorCharacter,
                   LineContext *context)
{
    if (page < 0 || page >= analysis.input.pages.size() || line < 0)
        return false;
    // lineText cannot tell a missing line from an empty one: count the lines.
    if (analysis.input.pages.at(page).text.count(QLatin1Char('\n')) < line)
        return false;
    context->text = analysis.lineText(page, line);
    context->character = analysis.compileCharacter(page, line, editorCharacter);
    // Value texts are kept so that hover can print a value's token text.
    context->parsed.keepValueTexts = true;
    syntax::parseLine(context->text, analysis.input.lookup, analysis.input.vAreaSize,
                      &context->parsed);
    context->token = -1;
    for (int k = 0; k < context->parsed.tokens.size(); ++k) {
        // Both token ends count, so a cursor right after a token still selects it. When two tokens
        // touch, the earlier one wins.
        if (context->character >= context->tokenStart(k) &&
            context->character <= context->tokenEnd(k)) {
            context->token = k;
            break;
        }
    }
    return true;
}

void lineTokenSpans(const QChar *s, int n, QVector<TokenSpan> *spans, int *comment)
{
    spans->clear();
    QString line(s, n);
    // Tabs become spaces before the comment and the tokens are located, and the whitespace
    // trimming below tests the same text.
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    *comment = commentPosition(line.constData(), n);
    // Token spans stop at the comment. Leading and trailing whitespace is then trimmed from the
    // remaining range.
    int end = *comment < 0 ? n : *comment;
    int begin = 0;
    while (begin < end && line.at(begin).isSpace())
        ++begin;
    while (end > begin && line.at(end - 1).isSpace())
        --end;
    QVector<TokenSpan> all;
    splitTokenSpans(line.constData(), end, &all);
    for (const TokenSpan &span : qAsConst(all)) {
        // Each split span is clipped to the trimmed range, and spans that end up empty are
        // dropped.
        const int first = std::max(span.start, begin);
        const int last = std::min(span.start + span.length, end);
        if (last > first)
            spans->append(TokenSpan{first, last - first});
    }
}

int widthBytes(int widthCode)
{
    // Width 0 takes 1 byte, width 1 takes 2, and any other code takes 4.
    return widthCode == 0 ? 1 : widthCode == 1 ? 2 : 4;
}

QString addressText(int widthCode, int offset)
{
    const char *prefix = widthCode == 0 ? "VB" : widthCode == 1 ? "VW" : "VD";
    return QLatin1String(prefix) + QString::number(offset);
}

QString byteRangeText(int first, int size)
{
    // A size of 0 or 1 gives a single address. (10, 4) gives "VB10..VB13".
    if (size <= 1)
        return addressText(0, first);
    return addressText(0, first) + QStringLiteral("..") + addressText(0, first + size - 1);
}

} // namespace lsp
