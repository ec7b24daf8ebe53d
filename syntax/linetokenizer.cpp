#include "syntax/linetokenizer.h"

#include "syntax/quotedtext.h"

QString replaceTabWithSpace(QString text)
{
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        // Look before writing: QString::operator[] detaches, and most lines
        // have no tab, so they come back sharing the caller's data.
        if (text.at(i) == QLatin1Char('\t'))
            text[i] = QLatin1Char(' ');
    }
    return text;
}

int commentPosition(const QChar *s, int n)
{
    int found = -1;
    scanQuotedText(
        s, n, [](int, int) { return true; },
        [&](int i) {
            // The second slash cannot open quoted text, so a pair whose first
            // slash is outside quoted text is a whole marker.
            if (s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('/')) {
                found = i;
                return false;
            }
            return true;
        });
    return found;
}

int findCommentPosition(const QString &line)
{
    return commentPosition(line.constData(), line.size());
}

void splitTokenSpans(const QChar *s, int n, QVector<TokenSpan> *spans)
{
    int start = 0;
    auto cutBefore = [&](int end) {
        if (end > start)
            spans->append(TokenSpan{start, end - start});
        start = end + 1;
    };
    scanQuotedText(
        s, n, [](int, int) { return true; },
        [&](int i) {
            if (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char(','))
                cutBefore(i);
            return true;
        });
    cutBefore(n);
}

QStringList splitStr(const QString &line)
{
    QVector<TokenSpan> spans;
    splitTokenSpans(line.constData(), line.size(), &spans);
    QStringList tokens;
    tokens.reserve(spans.size());
    for (const TokenSpan &span : spans)
        tokens.append(line.mid(span.start, span.length));
    return tokens;
}
