// The compile frame: reads the project, compiles its pages in memory, shows
// what the compile reports, writes the used-address file.
#include "codegen/pagecompiler.h"
#include "codegen/usedaddressfile.h"
#include "compiler/compileproject.h"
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

// Reads the project and compiles it with the given symbols; the V size and
// page count read are handed back for the compiler's workspace.
codegen::CompileOutput compileWith(const QString &path, PrjSymbolOperator *symbols,
                                   int priorErrorCount, bool collectValues, int *vAreaSize,
                                   int *pageCount)
{
    codegen::CompileInput input;
    const bool listed = projectinput::read(path, &input);
    *vAreaSize = input.vAreaSize;
    *pageCount = input.pages.size();
    if (!listed) {
        // An empty page list is otherwise indistinguishable from a project
        // without pages: the notice alone, no error counted.
        codegen::CompileOutput output;
        output.outcome = codegen::CompileOutput::Unreadable;
        output.notices.append(codegen::unreadableProjectNotice());
        return output;
    }
    input.lookup = projectinput::lookupThrough(symbols);
    input.priorErrorCount = priorErrorCount;
    input.collectValues = collectValues;
    return codegen::compilePages(input);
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

    const codegen::CompileOutput output =
        compileWith(path, symbolOperator, errorCount, false, &vAreaSize, &pageCount);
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

namespace initdat {

codegen::CompileOutput compileProject(const QString &projectPath, bool collectValues)
{
    const PrjStoreReadScope readScope(projectPath);
    const QString owner = QStringLiteral("InitDatBlkCompiler");
    PrjSymbolOperator *symbols = PrjSymbolOperator::getInstance(owner, projectPath);
    int vAreaSize = 0;
    int pageCount = 0;
    codegen::CompileOutput output =
        compileWith(projectPath, symbols, 0, collectValues, &vAreaSize, &pageCount);
    PrjSymbolOperator::releaseInstance(owner, symbols);
    return output;
}

codegen::CompileOutput compileProjectBlock(const QString &projectPath)
{
    codegen::CompileOutput output = compileProject(projectPath, false);
    if (output.success())
        usedaddressfile::write(projectPath, output.usedMap);
    return output;
}

} // namespace initdat
