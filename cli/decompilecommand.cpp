// initdat decompile: rebuild a project's data pages from a block file.
#include "cli/cliio.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/projectaccess.h"

#include "compiler/initdatblkcompiler.h"

#include <prjproject.h>

#if __has_include("codegen/blockreader.h")
#include "codegen/blockreader.h"
#define INITDAT_HAS_BLOCK_READER 1
#endif

using namespace cli;

namespace {

// Why the library refused the block: a fault in the block itself when the
// block reader finds one, else the store's reason.
QString refusalReason(const QByteArray &block)
{
#ifdef INITDAT_HAS_BLOCK_READER
    QString fault = blockreader::firstFault(block);
    if (!fault.isEmpty())
        return fault;
#else
    Q_UNUSED(block);
#endif
    return storeReason(QStringLiteral("the block was refused"));
}

} // namespace

int runDecompile(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("decompile"),
                     QStringLiteral("Replace the project's data pages by the pages that a block "
                                    "file describes, with their passwords. When the block is "
                                    "refused the project is left unchanged."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    line.addArgument(QStringLiteral("BLOCK"), QStringLiteral("Block file."));
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString blockPath = line.argument(1);
    if (!requireProject(projectPath))
        return ExitFailed;
    QByteArray block;
    QString error;
    if (!readInput(blockPath, &block, &error))
        return fail(error);
    if (!InitDatBlkCompiler::decompilePrjInitDatBlock(projectPath, block))
        return fail(QStringLiteral("%1: %2").arg(blockPath, refusalReason(block)));
    return ExitOk;
}
