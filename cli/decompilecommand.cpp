// initdat decompile: rebuild a project's data pages from a block file.
#include "cli/cliio.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/projectaccess.h"

#include "compiler/decompileproject.h"

using namespace cli;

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
    // Why the library refused: a fault in the block itself, else the store's
    // reason.
    QString refusal;
    // An empty refusal means the block itself showed no fault, so the store's reason is taken,
    // with "the block was refused" as the text given to storeReason.
    if (!initdat::decompileProject(projectPath, block, &refusal)) {
        if (refusal.isEmpty())
            refusal = storeReason(QStringLiteral("the block was refused"));
        return fail(QStringLiteral("%1: %2").arg(blockPath, refusal));
    }
    return ExitOk;
}
