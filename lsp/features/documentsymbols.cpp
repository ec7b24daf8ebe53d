/*
 * Builds a flat outline of a page from the line index. documentSymbols builds the index for the
 * page and a name-to-row table of the symbols once. lineSymbol then re-parses each indexed line of
 * that page through lineContextAt, to find its first token's span and the symbol the address is
 * written as, and emits one DocumentSymbol.
 */
#include "lsp/features/documentsymbols.h"

#include "lsp/analysis/lineindex.h"
#include "lsp/features/linecontext.h"
#include "lsp/protocol/lspjson.h"

#include <QJsonObject>

namespace lsp {
namespace {

constexpr int kindVariable = 13; // SymbolKind.Variable

QJsonObject lineSymbol(const ProjectAnalysis &analysis, const IndexedLine &line,
                       const QHash<QString, int> &symbols)
{
    LineContext context;
    lineContextAt(analysis, line.page, line.line, 0, &context);
    const int n = line.line;
    const int p = line.page;
    const QString first = context.parsed.tokenText(0);
    const QString symbol = symbolNameOf(first);
    const QString pageName = analysis.input.pages.at(p).name;
    QJsonObject object;
    // A line that assigns bytes is named by its byte range. A line of size 0 is named by its
    // address at its own width.
    object.insert(QStringLiteral("name"), line.size > 0 ? byteRangeText(line.first, line.size)
                                                        : addressText(line.widthCode, line.first));
    // The symbol is named only when the first token, cut before any colon, matches a row of
    // symbols.csv. Otherwise just the page name appears.
    object.insert(QStringLiteral("detail"), symbols.contains(symbol)
                                                ? QStringLiteral("%1 (%2)").arg(symbol, pageName)
                                                : QStringLiteral("(%1)").arg(pageName));
    object.insert(QStringLiteral("kind"), kindVariable);
    // The range covers the whole compiled line, mapped to editor columns at both ends.
    object.insert(QStringLiteral("range"),
                  toJson(lineRange(n, analysis.editorCharacter(p, n, 0),
                                   analysis.editorCharacter(p, n, context.text.size()))));
    object.insert(QStringLiteral("selectionRange"),
                  toJson(lineRange(n, analysis.editorCharacter(p, n, context.tokenStart(0)),
                                   analysis.editorCharacter(p, n, context.tokenEnd(0)))));
    return object;
}

} // namespace

QJsonArray documentSymbols(const ProjectAnalysis &analysis, int page)
{
    if (page < 0 || page >= analysis.input.pages.size())
        return QJsonArray();
    const LineIndex index = buildLineIndex(analysis, page);
    const QHash<QString, int> symbols = symbolsByName(analysis);
    QJsonArray result;
    // Only indexed lines belonging to the requested page become entries.
    for (const IndexedLine &line : index.lines) {
        if (line.page == page)
            result.append(lineSymbol(analysis, line, symbols));
    }
    return result;
}

} // namespace lsp
