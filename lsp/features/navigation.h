// Going from a page line to where its names and bytes come from: a symbol
// to its row in symbols.csv and to its uses in every page, an address to
// the other lines that assign the same bytes.
#pragma once

#include "lsp/analysis/projectanalysis.h"
#include "lsp/protocol/lspjson.h"

#include <QJsonArray>
#include <QJsonValue>

namespace lsp {

// The Location of the symbols.csv row of the symbol at `position` of page
// `page`; null when the position is on no symbol with a row.
QJsonValue definition(const ProjectAnalysis &analysis, int page, const Position &position);

// The Locations that refer to what is at `position`: for a symbol its uses
// in all pages (and its row when `includeDeclaration`), for an address the
// other lines that touch its bytes (and the line itself when
// `includeDeclaration`). `page` -1 means the position is in symbols.csv.
QJsonArray references(const ProjectAnalysis &analysis, int page, const Position &position,
                      bool includeDeclaration);

} // namespace lsp
