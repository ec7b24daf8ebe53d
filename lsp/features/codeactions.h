// Quick fixes for the errors of a page. Each is tried on a copy of the
// project's compile input before it is offered: it must make the errors it
// names go away without a new error anywhere in the project.
//   address already assigned, address beyond V memory: move the line to the
//     first free address where all its bytes fit;
//   value too large for the width: widen the line (VB to VW to VD) when its
//     values and its new bytes fit;
//   undefined symbol: add a row for it to symbols.csv standing for what
//     makes the line compile (the first free address for an address, 0 for
//     a value).
#pragma once

#include "lsp/analysis/projectanalysis.h"
#include "lsp/protocol/lspjson.h"

#include <QJsonArray>

namespace lsp {

// The CodeAction list for the diagnostics of page `page` on the lines of
// `range` (editor coordinates).
QJsonArray codeActions(const ProjectAnalysis &analysis, int page, const Range &range);

} // namespace lsp
