// Compiling a project's pages for hosts that show the diagnostics themselves
// (the command line's check, export and compile reports): the project is read
// as a compile reads it and nothing is shown.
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

// Compiles the project as InitDatBlkCompiler::compilePrjInitDatBlock does and
// hands back the whole outcome, for hosts that report the diagnostics with
// their columns and tokens: on success the block is in `block` and the
// used-address file has been written beside the project, as the facade
// writes it. One compile gives both the block and its report. Nothing is
// shown.
INITDATBLK_EXPORT codegen::CompileOutput compileProjectBlock(const QString &projectPath);

} // namespace initdat
