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

bool InitDatBlkCompiler::compileBlock(const QString &path, QByteArray &block,
                                      ErrorShowListWidget *errorList, int &errorCount,
                                      int &reserved)
{
    // Every store read of this compile sees one state of the project, so a
    // decompile committing meanwhile cannot leave it half of each page set.
    const PrjStoreReadScope readScope(path);
    symbolOperator = PrjSymbolOperator::getInstance(QStringLiteral("InitDatBlkCompiler"), path);
    valueCount = 0;
    projectPath = path;
    reserved = 0;

    codegen::CompileInput input;
    const bool listed = projectinput::read(path, &input);
    vAreaSize = input.vAreaSize;
    if (!listed) {
        if (errorList)
            errorList->append(codegen::unreadableProjectNotice());
        return false;
    }
    pageCount = input.pages.size();
    input.lookup = projectinput::lookupThrough(symbolOperator);
    input.priorErrorCount = errorCount;
    input.collectValues = false;

    const codegen::CompileOutput output = codegen::compilePages(input);
    errorCount += output.errorCount;
    show(output, errorList, path);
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
    valueCount = output.valueCount;
    block = output.block;
    // A used-address file that cannot be written is not reported; the block
    // stands on its own.
    usedaddressfile::write(path, output.usedMap);
    return true;
}
