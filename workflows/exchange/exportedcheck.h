// 'initdat check DIR': an exported project directory read as the input of a
// compile in memory, so that CI, a pre-commit hook and editors check an
// export with one command.
#pragma once

#include "common/initdatexport.h"

#include "codegen/pagecompiler.h"

#include <QString>

namespace initdat {

// Reads the export in `directory` as 'initdat import' does (manifest, page
// files, symbols.csv) and fills `input` with its PLC's V size, its pages in
// manifest order, each named by its file joined to `directory` as given, and
// its symbols as the lookup. False with the reason and the file it is about.
[[nodiscard]] INITDATBLK_EXPORT bool readExportedCheck(const QString &directory,
                                                       codegen::CompileInput *input,
                                                       QString *reason, QString *subject);

} // namespace initdat
