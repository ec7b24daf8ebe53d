// Compiling a project's pages in memory for hosts that show the diagnostics
// themselves (the command line's check and export): the project is read as
// a compile reads it, nothing is written and nothing is shown.
#pragma once

#include "codegen/pagecompiler.h"
#include "common/initdatexport.h"

#include <QString>

namespace initdat {

// Reads the project under one read scope (pages, passwords, symbols, PLC V
// size, stamp) and compiles it with codegen::compilePages. When the project
// cannot be read the outcome is Unreadable with the notice a compile shows.
// No block file and no used-address file are written.
INITDATBLK_EXPORT codegen::CompileOutput compileProject(const QString &projectPath,
                                                        bool collectValues = true);

} // namespace initdat
