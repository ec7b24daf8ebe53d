// Lines as the client counts them. The compile cuts a page at line feeds
// only; an editor also ends a line at a carriage return that no line feed
// follows. On a page that holds such a lone carriage return the two line
// numbers part, so positions are carried over through their offset in the
// text. Pages without one (nearly all) need no conversion.
#pragma once

#include "lsp/analysis/projectanalysis.h"
#include "lsp/protocol/lspjson.h"

#include <QJsonValue>
#include <QString>

namespace lsp {

// True when `text` holds a carriage return that no line feed follows.
bool hasLoneCarriageReturn(const QString &text);

// The offset in `text` of a position on lines that end at line feeds only,
// or (client) at line feeds, carriage return and line feed, and lone
// carriage returns. A character beyond its line's end gives the line's end
// (before its line break); a line beyond the text gives the text's end.
int offsetOnFeedLines(const QString &text, const Position &position);
int offsetOnClientLines(const QString &text, const Position &position);
Position positionOnClientLines(const QString &text, int offset);
Position positionOnFeedLines(const QString &text, int offset);

// The position the client means by `position` on page `page`, on the
// page's line-feed lines (as the features count them), and back.
Position fromClientPosition(const ProjectAnalysis &analysis, int page, const Position &position);
Position toClientPosition(const ProjectAnalysis &analysis, int page, const Position &position);
// A feature's result with every range of a page that holds a lone carriage
// return carried over to the client's lines: bare ranges belong to `page`,
// a location or a workspace edit names its page by URI.
QJsonValue toClientPositions(const ProjectAnalysis &analysis, int page, const QJsonValue &result);

} // namespace lsp
