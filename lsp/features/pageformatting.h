// Formatting a page in the editor: the layout 'initdat fmt' gives, as edits
// of the lines that change.
#pragma once

#include "lsp/analysis/projectanalysis.h"

#include <QJsonArray>

namespace lsp {

// The TextEdits that turn page `page` of `analysis` into its canonical
// layout, one per changed line; empty when it is already formatted.
QJsonArray formattingEdits(const ProjectAnalysis &analysis, int page);

} // namespace lsp
