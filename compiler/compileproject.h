// Compiling a project's pages for hosts that show the diagnostics themselves
// (the command line's check, export and compile reports): the project is read
// as a compile reads it and nothing is shown.
#pragma once

#include "codegen/pagecompiler.h"
#include "common/initdatexport.h"

#include <QString>
#include <QStringList>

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

// What became of the used-address file that a compile producing a block
// writes beside the project.
struct UsedFileResult {
    bool usedFileWritten = false;
    // Why it was not, one line ("a directory or other non-file is in its
    // place", "it has 0 bytes instead of 4", "Permission denied"); empty when
    // it was written or when no block was produced (nothing is then written).
    QString usedFileReason;
};

// The same compile, also telling whether the used-address file was written
// and why not. A file that cannot be written leaves the block as good as it
// is; the host decides whether to say so.
INITDATBLK_EXPORT codegen::CompileOutput compileProjectBlock(const QString &projectPath,
                                                             UsedFileResult *usedFile);

// Where a compile of the project writes its used-address file: the project
// file's absolute directory followed by "/usevinidb.dat".
INITDATBLK_EXPORT QString usedAddressFilePath(const QString &projectPath);

// The messages of a compile as InitDatBlkCompiler::compilePrjInitDatBlock
// hands them to its error list: each diagnostic in the list's page-line form,
// then the notices (the summary line among them).
INITDATBLK_EXPORT QStringList compileMessages(const codegen::CompileOutput &output,
                                              const QString &projectPath);

} // namespace initdat
