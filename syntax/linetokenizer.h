// Cutting one line of page text: tabs, the comment, tokens. Quoted text
// ("..." or '...', with $ escaping a quote) is protected from both the
// comment search and the split.
#pragma once

#include "compiler/initdatblk_global.h"

#include <QString>
#include <QStringList>

// The text with every tab replaced by exactly one space.
INITDATBLK_EXPORT QString replaceTabWithSpace(QString text);
// Index of the first "//" outside quoted text, or -1.
INITDATBLK_EXPORT int findCommentPosition(const QString &line);
// The tokens of a line without its comment, split at blanks and commas outside
// quoted text; each token exactly as written. Never yields an empty token.
INITDATBLK_EXPORT QStringList splitStr(const QString &line);
