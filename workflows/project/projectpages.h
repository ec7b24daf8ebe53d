// What a report of a project's compile needs beside the compile's output:
// the page texts for byte columns and fingerprints, and why the project
// could not be read.
#pragma once

#include "common/initdatexport.h"

#include "codegen/pagecompiler.h"

#include <QString>
#include <QStringList>

namespace initdat {

// Reads the project's page texts again, under one read scope, by page index
// up to the first damaged page. They are kept only when the pages the
// diagnostics name are still where the compile found them, so that a page
// changed in between gives no wrong column.
INITDATBLK_EXPORT QStringList readPageTexts(const QString &projectPath,
                                            const codegen::CompileOutput &output);

// "PROJECT: the record of page 'NAME' is damaged" for the first page of
// `input` whose record could not be read; empty when there is none.
INITDATBLK_EXPORT QString damagedPageReason(const QString &projectPath,
                                            const codegen::CompileInput &input);

// Why a compile whose outcome is `outcome` could not read the project: the
// store's reason, or the page whose record is damaged; empty when neither is
// known or the project was read. Must be called right after the compile,
// before the store is read again.
INITDATBLK_EXPORT QString unreadableProjectReason(const QString &projectPath,
                                                  codegen::CompileOutput::Outcome outcome);

} // namespace initdat
