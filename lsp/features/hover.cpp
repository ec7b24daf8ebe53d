/*
 * Builds markdown hover text for the token under the cursor. hover gets the parsed line from
 * lineContextAt and joins up to two sections. The first tells what the token's symbol stands for.
 * The second is the address section for token 0, shown only when the address passed its check, or
 * the value section for a later token. Byte runs are written as upper-case hex. The address
 * section also lists the indexed lines that share the line's bytes.
 */
#include "lsp/features/hover.h"

#include "decompile/valueformatter.h"
#include "lsp/analysis/lineindex.h"
#include "lsp/features/linecontext.h"

#include <QFileInfo>
#include <QJsonObject>

namespace lsp {
namespace {

// Bytes shown in full; a longer run is cut with its count.
constexpr int shownBytes = 64;

// Writes two hex digits per byte, separated by spaces: bytes 0x0A and 0xFF give "0A FF". Seventy
// bytes show the first 64, then " … (70 bytes)".
QString hexBytes(const QByteArray &bytes)
{
    QString text;
    const int shown = std::min<int>(bytes.size(), shownBytes);
    for (int i = 0; i < shown; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text +=
            QString::number(uchar(bytes.at(i)), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    if (shown < bytes.size())
        text += QStringLiteral(" … (%1 bytes)").arg(bytes.size());
    return text;
}

QString widthName(int widthCode)
{
    // Any code other than 0 or 1 is named double word, matching widthBytes' 4.
    return widthCode == 0   ? QStringLiteral("byte")
           : widthCode == 1 ? QStringLiteral("word")
                            : QStringLiteral("double word");
}

// Markdown code span for text that may hold backticks.
QString code(const QString &text)
{
    // When the text holds a backtick, a double-backtick fence padded with spaces is used, so a
    // single inner backtick cannot end the span: a`b becomes `` a`b ``.
    const QString fence =
        text.contains(QLatin1Char('`')) ? QStringLiteral("`` ") : QStringLiteral("`");
    const QString close = fence.size() > 1 ? QStringLiteral(" ``") : fence;
    return fence + text + close;
}

QString placeName(const ProjectAnalysis &analysis, int page, int line)
{
    QString name = QStringLiteral("page %1").arg(analysis.input.pages.at(page).name);
    // The file name is added only when a path is recorded for the page. The line number is shown
    // 1-based.
    if (page < analysis.pagePaths.size() && !analysis.pagePaths.at(page).isEmpty())
        name += QStringLiteral(" (%1)").arg(QFileInfo(analysis.pagePaths.at(page)).fileName());
    return name + QStringLiteral(", line %1").arg(line + 1);
}

QString symbolSection(const ProjectAnalysis &analysis, const QString &token)
{
    const QString name = symbolNameOf(token);
    if (name.isEmpty())
        return QString();
    // symbolsByName keeps the first row for a name, so that row's text and comment are shown.
    const QHash<QString, int> byName = symbolsByName(analysis);
    const auto it = byName.constFind(name);
    if (it == byName.constEnd())
        return QString();
    const PrjSymbolEntry &symbol = analysis.symbols.at(it.value());
    QString text = QStringLiteral("Symbol %1 stands for %2").arg(code(name), code(symbol.text));
    if (!symbol.comment.isEmpty())
        text += QStringLiteral(": ") + symbol.comment;
    return text;
}

QByteArray lineBytes(const syntax::ParsedLine &parsed)
{
    QByteArray bytes;
    for (const syntax::ParsedValue &value : parsed.values)
        bytes += value.bytes;
    return bytes;
}

QString touchingSection(const ProjectAnalysis &analysis, const LineIndex &index, int at)
{
    const IndexedLine &line = index.lines.at(at);
    if (line.touching.isEmpty())
        return QString();
    // The hovered line is listed first, then each touching line, then a closing note when
    // moreTouching says the list was cut.
    QString text = QStringLiteral("Bytes also assigned by:");
    text +=
        QStringLiteral("\n- %1: %2")
            .arg(placeName(analysis, line.page, line.line), byteRangeText(line.first, line.size));
    for (const int other : line.touching) {
        const IndexedLine &o = index.lines.at(other);
        text += QStringLiteral("\n- %1: %2")
                    .arg(placeName(analysis, o.page, o.line), byteRangeText(o.first, o.size));
    }
    if (line.moreTouching)
        text += QStringLiteral("\n- and more lines");
    return text;
}

QString addressSection(const ProjectAnalysis &analysis, const LineContext &context, int page,
                       int lineNumber)
{
    const syntax::ParsedLine &parsed = context.parsed;
    const QByteArray bytes = lineBytes(parsed);
    const int first = int(parsed.startAddress);
    QStringList parts;
    const QString where =
        bytes.isEmpty() ? addressText(parsed.widthCode, first) : byteRangeText(first, bytes.size());
    parts << QStringLiteral("**%1** (%2)").arg(where, widthName(parsed.widthCode));
    if (!bytes.isEmpty())
        parts << QStringLiteral("Bytes: ") + code(hexBytes(bytes));
    // A nonzero parse code means a value failed, so the bytes listed cover only the values before
    // it.
    if (parsed.code != 0)
        parts << QStringLiteral("Value %1 of the line fails its check: the bytes are those of "
                                "the values before it.")
                     .arg(parsed.failedToken);
    const LineIndex &index = analysis.lineIndex();
    const int at = index.find(page, lineNumber);
    if (at >= 0) {
        const QString touching = touchingSection(analysis, index, at);
        if (!touching.isEmpty())
            parts << touching;
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString valueSection(const LineContext &context)
{
    const syntax::ParsedLine &parsed = context.parsed;
    // Token 0 is the address, so value k belongs to token k+1.
    const int k = context.token - 1;
    if (k < 0 || k >= parsed.values.size())
        return QString();
    // The value's first byte is the line start plus the sizes of the earlier values. With a start
    // of 10 and earlier values of 2 and 4 bytes, the third value starts at VB16.
    int offset = int(parsed.startAddress);
    for (int i = 0; i < k; ++i)
        offset += parsed.values.at(i).bytes.size();
    const syntax::ParsedValue &value = parsed.values.at(k);
    QStringList parts;
    parts << QStringLiteral("**%1** at %2")
                 .arg(parsed.tokenText(context.token),
                      byteRangeText(offset, std::max(int(value.bytes.size()), 1)));
    parts << QStringLiteral("Bytes: ") +
                 (value.bytes.isEmpty() ? QStringLiteral("none") : code(hexBytes(value.bytes)));
    const QString text = valueformatter::valueText(
        value.tag, reinterpret_cast<const uchar *>(value.bytes.constData()), value.bytes.size());
    parts << QStringLiteral("Decompiles as ") + code(text);
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace

QJsonValue hover(const ProjectAnalysis &analysis, int page, const Position &position)
{
    LineContext context;
    // A line that does not exist, or a cursor on no token, gives a null hover.
    if (!lineContextAt(analysis, page, position.line, position.character, &context) ||
        context.token < 0)
        return QJsonValue();
    const syntax::ParsedLine &parsed = context.parsed;
    QStringList parts;
    const QString symbol = symbolSection(analysis, parsed.tokenText(context.token));
    if (!symbol.isEmpty())
        parts << symbol;
    const QString details =
        context.token == 0
            ? (parsed.addressPassed() ? addressSection(analysis, context, page, position.line)
                                      : QString())
            : valueSection(context);
    if (!details.isEmpty())
        parts << details;
    if (parts.isEmpty())
        return QJsonValue();
    QJsonObject contents;
    contents.insert(QStringLiteral("kind"), QStringLiteral("markdown"));
    contents.insert(QStringLiteral("value"), parts.join(QStringLiteral("\n\n")));
    const int line = position.line;
    QJsonObject result;
    result.insert(QStringLiteral("contents"), contents);
    // The range is the hovered token in editor columns, so the client anchors the hover to that
    // token.
    result.insert(QStringLiteral("range"),
                  toJson(lineRange(
                      line, analysis.editorCharacter(page, line, context.tokenStart(context.token)),
                      analysis.editorCharacter(page, line, context.tokenEnd(context.token)))));
    return result;
}

} // namespace lsp
