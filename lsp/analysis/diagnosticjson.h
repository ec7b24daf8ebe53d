// A compile's diagnostic as the protocol's Diagnostic: the range of its token
// (to the line's end when the compile names no token), severity error, the
// error number as its code, the compile's message unchanged.
#pragma once

#include "lsp/analysis/projectanalysis.h"
#include "lsp/protocol/lspjson.h"

#include <QJsonObject>

namespace lsp {

// The editor range of diagnostic `d` of `analysis`.
Range diagnosticRange(const ProjectAnalysis &analysis, const codegen::Diagnostic &d);
QJsonObject diagnosticJson(const ProjectAnalysis &analysis, const codegen::Diagnostic &d);
// A diagnostic of a whole file or one line of it (a manifest or CSV fault, a
// refused compile): `line` is 1-based, 0 for the file as a whole.
QJsonObject fileDiagnosticJson(int line, const QString &message);

} // namespace lsp
