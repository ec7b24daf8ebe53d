#include "lsp/features/codeactions.h"

#include "lsp/analysis/diagnosticjson.h"
#include "lsp/analysis/lineindex.h"
#include "lsp/features/completion.h"
#include "lsp/features/linecontext.h"
#include "syntax/errorcodes.h"
#include "workflows/exchange/exportmap.h"

#include <prjsymboloperator.h>

#include <QJsonObject>
#include <QSet>

namespace lsp {
namespace {

// symbols.csv is read for its end only up to this size.

// One fix: a replacement of a part of one line of a page, or a row appended
// to symbols.csv (then `symbol` is set).
struct Fix {
    QString title;
    int page = -1; // the page edited, -1 for none
    int line = 0;
    int start = 0; // compile characters of the line replaced
    int end = 0;
    QString newText;
    PrjSymbolEntry symbol; // the symbol added, when its name is not empty
};

// A diagnostic's key, without its column on the line a fix edits (a new
// address can move the columns of the line's values).
QString keyOf(const codegen::Diagnostic &d, const Fix &fix)
{
    const bool edited = d.pageIndex == fix.page && d.line - 1 == fix.line;
    return QStringLiteral("%1:%2:%3:%4")
        .arg(d.pageIndex)
        .arg(d.line)
        .arg(d.code)
        .arg(edited ? 0 : d.column);
}

QString replaceInLine(const QString &text, int line, int start, int end, const QString &newText)
{
    int from = 0;
    for (int l = 0; l < line; ++l)
        from = text.indexOf(QLatin1Char('\n'), from) + 1;
    QString changed = text;
    changed.replace(from + start, end - start, newText);
    return changed;
}

// True when the fix, applied to a copy of the compile input, leaves no
// diagnostic like `target` and none that was not there before.
bool fixHolds(const ProjectAnalysis &analysis, const codegen::Diagnostic &target, const Fix &fix)
{
    codegen::CompileInput input = analysis.input;
    if (fix.page >= 0) {
        QString &text = input.pages[fix.page].text;
        text = replaceInLine(text, fix.line, fix.start, fix.end, fix.newText);
    }
    if (!fix.symbol.name.isEmpty()) {
        QList<PrjSymbolEntry> symbols = analysis.symbols;
        symbols.append(fix.symbol);
        input.lookup = initdat::symbolLookupOf(symbols);
    }
    input.collectValues = false;
    const codegen::CompileOutput output = codegen::checkPages(input, maxDiagnostics);
    if (output.outcome != codegen::CompileOutput::Compiled &&
        output.outcome != codegen::CompileOutput::LineErrors)
        return false;
    QSet<QString> before;
    for (const codegen::Diagnostic &d : analysis.output.diagnostics)
        before.insert(keyOf(d, fix));
    const QString gone = keyOf(target, fix);
    for (const codegen::Diagnostic &d : output.diagnostics) {
        const QString key = keyOf(d, fix);
        if (key == gone || !before.contains(key))
            return false;
    }
    return true;
}

// The width an address token is written with (VB, VW, VD in any case), or
// -1 when it does not start like an address.
int writtenWidth(const QString &token)
{
    const QString prefix = token.left(2).toUpper();
    if (prefix == QLatin1String("VB"))
        return 0;
    if (prefix == QLatin1String("VW"))
        return 1;
    if (prefix == QLatin1String("VD"))
        return 2;
    return -1;
}

int previousEnd(const LineIndex &index, int page, int line)
{
    const int previous = index.previous(page, line);
    return previous < 0 ? 0 : index.lines.at(previous).first + index.lines.at(previous).size;
}

// Moves the line to the first free address that takes all its bytes.
bool moveFix(const ProjectAnalysis &analysis, const LineIndex &index, const LineContext &context,
             int page, int line, Fix *fix)
{
    if (context.parsed.tokens.isEmpty())
        return false;
    const int at = index.find(page, line);
    // An address that failed its check is read for its width alone; a
    // symbol standing for one is read through the symbol.
    QString written = context.parsed.tokenText(0);
    const QHash<QString, int> symbols = symbolsByName(analysis);
    const auto symbol = symbols.constFind(symbolNameOf(written));
    if (symbol != symbols.constEnd())
        written = analysis.symbols.at(symbol.value()).text;
    const int width = at >= 0 ? index.lines.at(at).widthCode : writtenWidth(written);
    if (width < 0)
        return false;
    const int free = index.firstFree(previousEnd(index, page, line),
                                     bytesNeeded(analysis, page, line, width), at);
    if (free < 0)
        return false;
    fix->newText = addressText(width, free);
    fix->title = QStringLiteral("Move to %1").arg(fix->newText);
    fix->page = page;
    fix->line = line;
    fix->start = context.tokenStart(0);
    fix->end = context.tokenEnd(0);
    return true;
}

// Widens the line's address (VB to VW to VD) where its values then pass and
// its new bytes are free.
bool widenFix(const ProjectAnalysis &analysis, const LineIndex &index, const LineContext &context,
              int page, int line, Fix *fix)
{
    if (context.parsed.tokens.isEmpty())
        return false;
    const QString address = context.parsed.tokenText(0);
    const int width = writtenWidth(address);
    if (width < 0 || width >= 2 || symbolsByName(analysis).contains(symbolNameOf(address)))
        return false;
    const int start = context.tokenStart(0);
    for (int wider = width + 1; wider <= 2; ++wider) {
        const QString prefix = addressText(wider, 0).left(2);
        QString text = context.text;
        text.replace(start, 2, prefix);
        syntax::ParsedLine parsed;
        syntax::parseLine(text, analysis.input.lookup, analysis.input.vAreaSize, &parsed);
        if (parsed.code != 0)
            continue;
        int size = 0;
        for (const syntax::ParsedValue &value : qAsConst(parsed.values))
            size += value.bytes.size();
        const int first = int(parsed.startAddress);
        if (!index.isFree(first, std::max(size, widthBytes(wider)), index.find(page, line)))
            continue;
        fix->newText = prefix;
        fix->title = QStringLiteral("Widen to %1").arg(addressText(wider, first));
        fix->page = page;
        fix->line = line;
        fix->start = start;
        fix->end = start + 2;
        return true;
    }
    return false;
}

// The width whose address the line's values all pass behind, or -1.
int fittingWidth(const ProjectAnalysis &analysis, const LineContext &context)
{
    for (int width = 0; width <= 2; ++width) {
        QString text = context.text;
        text.replace(context.tokenStart(0), context.parsed.tokens.at(0).length,
                     addressText(width, 0));
        syntax::ParsedLine parsed;
        syntax::parseLine(text, analysis.input.lookup, 1 << 16, &parsed);
        if (parsed.code == 0)
            return width;
    }
    return -1;
}

// Adds the undefined symbol to symbols.csv: at the address, standing for
// the first free address that takes the line; at a value, standing for 0.
bool symbolFix(const ProjectAnalysis &analysis, const LineIndex &index, const LineContext &context,
               int page, int line, Fix *fix)
{
    const int token = context.parsed.failedToken;
    if (analysis.symbolsPath.isEmpty() || token < 0)
        return false;
    const QString name = symbolNameOf(context.parsed.tokenText(token));
    if (name.isEmpty() || isPrjAddressFormName(name))
        return false;
    QString text = QStringLiteral("0");
    if (token == 0) {
        const int width = fittingWidth(analysis, context);
        if (width < 0)
            return false;
        const int free = index.firstFree(previousEnd(index, page, line),
                                         bytesNeeded(analysis, page, line, width), -1);
        if (free < 0)
            return false;
        text = addressText(width, free);
    }
    fix->symbol.name = name;
    fix->symbol.text = text;
    fix->title = QStringLiteral("Add symbol %1 = %2 to symbols.csv").arg(name, text);
    return true;
}

// The edit that appends the fix's row to symbols.csv as the editor has it.
QJsonObject appendRowEdit(const ProjectAnalysis &analysis, const Fix &fix)
{
    const QString &text = analysis.symbolsText;
    const bool bom = text.startsWith(QChar(0xFEFF));
    const int lastFeed = text.lastIndexOf(QLatin1Char('\n'));
    const int line = text.count(QLatin1Char('\n'));
    int character = text.size() - (lastFeed + 1);
    if (lastFeed < 0 && bom)
        --character; // the editor does not show the byte order mark
    const QString feed =
        text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // A file whose header names no comment column takes rows of two fields.
    const QString header = text.left(text.indexOf(QLatin1Char('\n')));
    const QString comment = header.count(QLatin1Char(',')) >= 2 ? QStringLiteral(",") : QString();
    QString row = fix.symbol.name + QLatin1Char(',') + fix.symbol.text + comment + feed;
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        row.prepend(feed);
    return textEdit(lineRange(line, character, character), row);
}

QJsonObject workspaceEdit(const ProjectAnalysis &analysis, const Fix &fix)
{
    QString uri;
    QJsonObject edit;
    if (fix.page >= 0) {
        uri = fix.page < analysis.pageUris.size() ? analysis.pageUris.at(fix.page) : QString();
        edit = textEdit(lineRange(fix.line, analysis.editorCharacter(fix.page, fix.line, fix.start),
                                  analysis.editorCharacter(fix.page, fix.line, fix.end)),
                        fix.newText);
    } else {
        uri = analysis.symbolsUri;
        edit = appendRowEdit(analysis, fix);
    }
    if (uri.isEmpty() || edit.isEmpty())
        return QJsonObject();
    QJsonObject changes;
    changes.insert(uri, QJsonArray{edit});
    QJsonObject workspace;
    workspace.insert(QStringLiteral("changes"), changes);
    return workspace;
}

bool fixFor(const ProjectAnalysis &analysis, const LineIndex &index, const codegen::Diagnostic &d,
            Fix *fix)
{
    LineContext context;
    const int line = d.line - 1;
    if (!lineContextAt(analysis, d.pageIndex, line, 0, &context))
        return false;
    switch (d.code) {
    case InitDatErrOverlap:
    case InitDatErrAddressRange:
        return moveFix(analysis, index, context, d.pageIndex, line, fix);
    case InitDatErrWrongSize:
        return widenFix(analysis, index, context, d.pageIndex, line, fix);
    case InitDatErrUndefinedSymbol:
    case InitDatErrUndefinedAddress:
        return symbolFix(analysis, index, context, d.pageIndex, line, fix);
    default:
        return false;
    }
}

} // namespace

QJsonArray codeActions(const ProjectAnalysis &analysis, int page, const Range &range)
{
    QJsonArray actions;
    QHash<QString, int> offered; // title and line -> index in `actions`
    for (const codegen::Diagnostic &d : analysis.output.diagnostics) {
        const int line = d.line - 1;
        if (d.pageIndex != page || line < range.start.line || line > range.end.line)
            continue;
        Fix fix;
        if (!fixFor(analysis, analysis.lineIndex(), d, &fix))
            continue;
        if (!fixHolds(analysis, d, fix))
            continue;
        const QString key = QStringLiteral("%1:%2").arg(line).arg(fix.title);
        if (offered.contains(key)) {
            // One fix for several diagnostics of the line: name them all.
            QJsonObject action = actions.at(offered.value(key)).toObject();
            QJsonArray fixed = action.value(QStringLiteral("diagnostics")).toArray();
            fixed.append(diagnosticJson(analysis, d));
            action.insert(QStringLiteral("diagnostics"), fixed);
            actions.replace(offered.value(key), action);
            continue;
        }
        const QJsonObject edit = workspaceEdit(analysis, fix);
        if (edit.isEmpty())
            continue;
        QJsonObject action;
        action.insert(QStringLiteral("title"), fix.title);
        action.insert(QStringLiteral("kind"), QStringLiteral("quickfix"));
        action.insert(QStringLiteral("diagnostics"), QJsonArray{diagnosticJson(analysis, d)});
        action.insert(QStringLiteral("edit"), edit);
        offered.insert(key, actions.size());
        actions.append(action);
    }
    return actions;
}

} // namespace lsp
