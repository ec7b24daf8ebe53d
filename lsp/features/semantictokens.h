// Semantic tokens of a page. The legend:
//   types     0 "variable" an address (VB10, VW4:label)
//             1 "macro"    a global symbol, as address or value: it stands
//                          for the text of its row, as a macro does
//             2 "number"   a number literal
//             3 "string"   a string literal, outside its escapes
//             4 "regexp"   an escape inside a string ($N, $41): the
//                          standard type editors colour like an escape
//             5 "comment"  a comment, from // to the line's end
//   modifiers bit 0 "hex" 16#..., bit 1 "binary" 2#..., bit 2 "decimal"
//             an integer in decimal, bit 3 "real" a number with a point or
//             an exponent, or +INF/-INF; numbers only.
// Tokens a line checker would not read as one of these get none.
#pragma once

#include "lsp/analysis/projectanalysis.h"

#include <QJsonObject>

namespace lsp {

// SemanticTokensLegend: {"tokenTypes": [...], "tokenModifiers": [...]}.
QJsonObject semanticTokensLegend();

// SemanticTokens of page `page`: {"data": [...]}, five numbers per token
// relative to the token before, UTF-16 lengths, in order, none overlapping,
// none spanning lines.
QJsonObject semanticTokens(const ProjectAnalysis &analysis, int page);

} // namespace lsp
