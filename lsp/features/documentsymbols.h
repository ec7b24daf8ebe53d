// The outline of a page: one entry per line that assigns an address, named
// by the bytes it assigns.
#pragma once

#include "lsp/analysis/projectanalysis.h"

#include <QJsonArray>

namespace lsp {

// DocumentSymbol[] of page `page`, flat (no entry has children): name the
// byte range ("VB10..VB13", "VB10" for one byte), detail the symbol the
// line's address is written as, if any, then the page name in parentheses,
// kind Variable, range the line, selectionRange its first token.
QJsonArray documentSymbols(const ProjectAnalysis &analysis, int page);

} // namespace lsp
