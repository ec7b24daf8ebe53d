// Completion in a page line: at the address, the address prefixes, the first
// free address where the line fits and the symbols that stand for an
// address; at a value, the symbols that stand for a number or a string;
// after a `$` inside a string literal, the escapes a string accepts.
#pragma once

#include "lsp/analysis/projectanalysis.h"
#include "lsp/protocol/lspjson.h"

#include <QJsonArray>

namespace lsp {

// The CompletionItem list at `position` (editor coordinates) of page `page`.
QJsonArray completion(const ProjectAnalysis &analysis, int page, const Position &position);

// Bytes the line (0-based `line` of `page`) needs at an address of
// `widthCode`: its values' bytes as they encode at that width, at least the
// width itself. `line` may be -1 for a new line without values.
int bytesNeeded(const ProjectAnalysis &analysis, int page, int line, int widthCode);

} // namespace lsp
