#include "workflows/format/pageformat.h"

#include "syntax/linetokenizer.h"
#include "syntax/parsedline.h"

#include <QStringView>

namespace initdat {
namespace {

const QChar byteOrderMark(0xFEFF);
const QChar lineFeed(QLatin1Char('\n'));
const QChar carriageReturn(QLatin1Char('\r'));

// A line as the compile cuts it: its tokens and where its comment starts.
struct LineCut {
    syntax::ParsedLine parsed;
    int commentAt = -1;
};

// Cuts `line` with the compile's own line checker, so that the formatter and
// the compile can never disagree on what a token is. With a V memory of no
// bytes every address is out of range: the checker stops at the first token
// and reads no value, so the cut costs a walk over the line for the tokens
// and one for the comment.
void cutLine(const QString &line, LineCut *cut)
{
    syntax::parseLine(line, syntax::SymbolLookup(), 0, &cut->parsed);
    cut->commentAt = commentPosition(line.constData(), line.size());
}

// Token `index` as written in `line` (a tab in quoted text stays a tab).
QStringView tokenOf(const QString &line, const syntax::ParsedLine &parsed, int index)
{
    const TokenSpan span = parsed.tokens.at(index);
    return QStringView(line).mid(parsed.textOffset + span.start, span.length);
}

// The comment from "//" on without the carriage return that ends the line
// and without trailing blanks and tabs; a null view when there is none.
QStringView commentOf(const QString &line, int commentAt)
{
    if (commentAt < 0)
        return QStringView();
    int end = line.size();
    if (line.endsWith(carriageReturn))
        --end;
    while (end > commentAt &&
           (line.at(end - 1) == QLatin1Char(' ') || line.at(end - 1) == QLatin1Char('\t')))
        --end;
    return QStringView(line).mid(commentAt, end - commentAt);
}

// The canonical layout of a cut line; a carriage return that ended the line
// ends it again, since the compile splits at line feeds only and the file's
// line ends are no business of the layout.
QString layout(const QString &line, const LineCut &cut)
{
    const syntax::ParsedLine &parsed = cut.parsed;
    QString out;
    out.reserve(line.size() + 2 * parsed.tokens.size() + 4);
    for (int i = 0; i < parsed.tokens.size(); ++i) {
        if (i == 1)
            out.append(QLatin1String("    "));
        else if (i > 1)
            out.append(QLatin1String(", "));
        out.append(tokenOf(line, parsed, i));
    }
    if (cut.commentAt >= 0) {
        if (!out.isEmpty())
            out.append(QLatin1Char(' '));
        out.append(commentOf(line, cut.commentAt));
    }
    if (line.endsWith(carriageReturn))
        out.append(carriageReturn);
    return out;
}

bool sameTokensAndComment(const QString &a, const LineCut &cutA, const QString &b,
                          const LineCut &cutB)
{
    const int count = cutA.parsed.tokens.size();
    if (cutB.parsed.tokens.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (tokenOf(a, cutA.parsed, i) != tokenOf(b, cutB.parsed, i))
            return false;
    }
    if ((cutA.commentAt < 0) != (cutB.commentAt < 0))
        return false;
    return commentOf(a, cutA.commentAt) == commentOf(b, cutB.commentAt);
}

// Formats line after line, reusing the storage of its cuts.
class LineFormatter
{
public:
    QString format(const QString &line)
    {
        cutLine(line, &m_original);
        const QString candidate = layout(line, m_original);
        if (candidate == line)
            return line;
        return keepsCut(line, m_original, candidate) ? candidate : line;
    }

    // The first line of a text: a byte order mark in front is no part of
    // the line for the readers of page files, which drop it; a reader that
    // keeps it must still see the same tokens.
    QString formatFirst(const QString &line)
    {
        if (!line.startsWith(byteOrderMark))
            return format(line);
        const QString candidate = byteOrderMark + format(line.mid(1));
        if (candidate == line)
            return line;
        cutLine(line, &m_original);
        return keepsCut(line, m_original, candidate) ? candidate : line;
    }

private:
    bool keepsCut(const QString &line, const LineCut &cut, const QString &candidate)
    {
        cutLine(candidate, &m_again);
        return sameTokensAndComment(line, cut, candidate, m_again);
    }

    LineCut m_original;
    LineCut m_again;
};

} // namespace

QString formatPageLine(const QString &line)
{
    if (line.contains(lineFeed))
        return formatPageText(line);
    return LineFormatter().format(line);
}

QString formatPageText(const QString &text)
{
    LineFormatter formatter;
    QString out;
    out.reserve(text.size());
    int from = 0;
    for (;;) {
        const int end = text.indexOf(lineFeed, from);
        const QString line = text.mid(from, (end < 0 ? text.size() : end) - from);
        out.append(from == 0 ? formatter.formatFirst(line) : formatter.format(line));
        if (end < 0)
            break;
        out.append(lineFeed);
        from = end + 1;
    }
    return out;
}

} // namespace initdat
