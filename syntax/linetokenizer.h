// Cutting one line of page text: tabs, the comment, tokens. Quoted text
// ("..." or '...', with $ escaping a quote) is protected from both the
// comment search and the split.
#pragma once

#include "common/initdatexport.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The text with every tab replaced by exactly one space.
INITDATBLK_EXPORT QString replaceTabWithSpace(QString text);
// Index of the first "//" outside quoted text, or -1.
INITDATBLK_EXPORT int findCommentPosition(const QString &line);
// The tokens of a line without its comment, split at blanks and commas outside
// quoted text; each token exactly as written. Never yields an empty token.
INITDATBLK_EXPORT QStringList splitStr(const QString &line);

// Where one token lies in the text it was split from.
struct TokenSpan {
    int start = 0;
    int length = 0;
};
Q_DECLARE_TYPEINFO(TokenSpan, Q_PRIMITIVE_TYPE);

// The same split as splitStr over `length` characters at `text`, as
// positions instead of copies; appended to `spans`.
INITDATBLK_EXPORT void splitTokenSpans(const QChar *text, int length, QVector<TokenSpan> *spans);

// findCommentPosition over `length` characters at `text`.
INITDATBLK_EXPORT int commentPosition(const QChar *text, int length);
