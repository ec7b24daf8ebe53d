// The pages of a project compiled in memory, for the reports of
// 'initdat compile --format gcc|json': every diagnostic with its column and
// token. The block and the used-address file still come from the library's
// compile of the project; this compile only describes it.
#pragma once

#include "codegen/pagecompiler.h"

#include <QString>

namespace cli {

// Reads the PLC's V size, the pages with their texts and password settings,
// the time stamp and the symbols of the project, and compiles them. The
// caller holds a read scope so that this and the library's compile see one
// state of the project. False with a reason when the project cannot be read.
[[nodiscard]] bool compileProjectInMemory(const QString &projectPath,
                                          codegen::CompileOutput *output, QString *error);

} // namespace cli
