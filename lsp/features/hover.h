// Hover over a page line: what the address of a line assigns (its byte
// range, width and encoded bytes), what one value places and how a
// decompile writes it back, what a global symbol stands for, and which
// other lines assign the same bytes.
#pragma once

#include "lsp/analysis/projectanalysis.h"
#include "lsp/protocol/lspjson.h"

#include <QJsonValue>

namespace lsp {

// The Hover result at `position` (editor coordinates) of page `page`; null
// when the position is on nothing to describe.
QJsonValue hover(const ProjectAnalysis &analysis, int page, const Position &position);

} // namespace lsp
