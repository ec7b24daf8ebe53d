// initdat decompile: rebuild a project's data pages from a block file.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/platform/cliio.h"
#include "workflows/io/boundedread.h"
#include "workflows/io/samefile.h"
#include "workflows/project/blockintoproject.h"

using namespace initdat;

using namespace cli;

void defineDecompile(CommandLine &line)
{
    line.setDescription(QStringLiteral("Replace the project's data pages by the pages that a "
                                       "block file describes, with their passwords. When the "
                                       "block is refused the project is left unchanged. An empty "
                                       "block is refused, and so is a block whose V image is "
                                       "larger than the project's V memory unless --force is "
                                       "given."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    line.addArgument(QStringLiteral("BLOCK"), QStringLiteral("Block file ('-' for standard "
                                                             "input)."));
    const QCommandLineOption forceOption(
        QStringLiteral("force"),
        QStringLiteral("Decompile a block whose V image is larger than the project's V memory."));
    line.addOption(forceOption);
}

// The project is checked (NeedsProject).
int runDecompile(const CommandLine &line)
{
    const QString projectPath = line.argument(0);
    const QString blockPath = line.argument(1);
    // "-" names standard input, not a file, so it skips the same-file test. Any other block path
    // that is the project itself, or a link to it, is refused before anything is read.
    if (blockPath != QLatin1String("-") && isSameFile(projectPath, blockPath))
        return fail(QStringLiteral("%1: the block file is the project itself; the project is "
                                   "left unchanged")
                        .arg(blockPath));
    QByteArray block;
    QString error;
    // A block that cannot be read, from a file or from standard input, ends the command here with
    // its reason.
    if (!readBlockInput(blockPath, &block, &error))
        return fail(error);
    BlockIntoProject request;
    request.projectPath = projectPath;
    request.block = block;
    // The name that messages about this block use: "standard input" for "-", the path as given
    // otherwise.
    request.blockSource =
        blockPath == QLatin1String("-") ? QStringLiteral("standard input") : blockPath;
    request.force = line.isSet(QStringLiteral("force"));
    if (!decompileIntoProject(request, &error))
        return fail(error);
    return ExitOk;
}
