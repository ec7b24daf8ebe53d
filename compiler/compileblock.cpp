// The compile frame: reads the project, compiles its pages in memory, shows
// what the compile reports, writes the used-address file.
#include "codegen/pagecompiler.h"
#include "codegen/usedaddressfile.h"
#include "compiler/initdatblkcompiler.h"
#include "compiler/projectinput.h"

#include <prjtransaction.h>

namespace {

void show(const codegen::CompileOutput &output, ErrorShowListWidget *errorList,
          const QString &projectPath)
{
    if (!errorList)
        return;
    for (const codegen::Diagnostic &d : output.diagnostics)
        errorList->appendErrStrInitDat(d.text, projectPath, d.pageName, d.line);
    for (const QString &notice : output.notices)
        errorList->append(notice);
}

} // namespace

bool InitDatBlkCompiler::compileBlock(const QString &projectPath, QByteArray &block,
                                      ErrorShowListWidget *errorList, int &errorCount,
                                      int &reserved)
{
    // Every store read of this compile sees one state of the project, so a
    // decompile committing meanwhile cannot leave it half of each page set.
    const PrjStoreReadScope readScope(projectPath);
    symbolOperator =
        PrjSymbolOperator::getInstance(QStringLiteral("InitDatBlkCompiler"), projectPath);
    valueCount = 0;
    this->projectPath = projectPath;
    reserved = 0;

    codegen::CompileInput input;
    const bool listed = projectinput::read(projectPath, &input);
    vAreaSize = input.vAreaSize;
    if (!listed) {
        if (errorList)
            errorList->append(codegen::unreadableProjectNotice());
        return false;
    }
    pageCount = input.pages.size();
    input.lookup = projectinput::lookupThrough(symbolOperator);
    input.priorErrorCount = errorCount;

    const codegen::CompileOutput output = codegen::compilePages(input);
    errorCount += output.errorCount;
    show(output, errorList, projectPath);
    switch (output.outcome) {
    case codegen::CompileOutput::Compiled:
        break;
    case codegen::CompileOutput::Unreadable:
        return false;
    default:
        block.clear();
        return false;
    }
    vImage = output.image;
    pageValueTable = output.pageSection;
    valueCount = output.values.size();
    block = output.block;
    // A used-address file that cannot be written is not reported; the block
    // stands on its own.
    usedaddressfile::write(projectPath, output.usedMap);
    return true;
}
