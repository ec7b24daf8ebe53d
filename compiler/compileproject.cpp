// The host-facing compile of a project into a block that reports what became
// of the used-address file, and the compile's messages in the facade's form.
#include "compiler/compileproject.h"

#include "codegen/usedaddressfile.h"

#include <errorshowlistwidget.h>

namespace initdat {

codegen::CompileOutput compileProjectBlock(const QString &projectPath, UsedFileResult *usedFile)
{
    *usedFile = UsedFileResult();
    codegen::CompileOutput output = compileProject(projectPath, false);
    if (output.success())
        usedFile->usedFileWritten =
            usedaddressfile::write(projectPath, output.usedMap, &usedFile->usedFileReason);
    return output;
}

QString usedAddressFilePath(const QString &projectPath)
{
    return usedaddressfile::pathFor(projectPath);
}

QStringList compileMessages(const codegen::CompileOutput &output, const QString &projectPath)
{
    // The error list formats the page-line messages; the facade fills it in
    // this order.
    ErrorShowListWidget list;
    for (const codegen::Diagnostic &d : output.diagnostics)
        list.appendErrStrInitDat(d.text, projectPath, d.pageName, d.line);
    for (const QString &notice : output.notices)
        list.append(notice);
    return list.messages();
}

} // namespace initdat
