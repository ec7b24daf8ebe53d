// initdat diff: two projects or blocks compared value by value.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/output/diffoutput.h"
#include "cli/output/mapoutput.h"
#include "cli/output/printdocument.h"
#include "cli/platform/cliio.h"
#include "workflows/diff/memorydiff.h"
#include "workflows/map/mapsource.h"

using namespace initdat;

using namespace cli;

// Exit code 1 here means the inputs differ, so every kind of trouble, read failures included, must
// end with ExitUsage (2) instead.
int runDiff(const QStringList &arguments)
{
    CommandLine line(
        QStringLiteral("diff"),
        QStringLiteral(
            "Compare two projects or blocks value by value, by address: values added, removed, "
            "changed (bytes or number form) and moved (to another address or page), with their "
            "texts as a decompile writes them and their pages and lines on both sides; pages "
            "added, removed, reordered or with their password switched; V memory size and image "
            "length. A project is compiled in memory; the time stamp of a block is not compared. "
            "Exit code 0 when they are the same, 1 when they differ, 2 on trouble (an unreadable "
            "input, a damaged block, a project that does not compile)."));
    line.addArgument(QStringLiteral("A"), QStringLiteral("Project or block file."));
    line.addArgument(QStringLiteral("B"), QStringLiteral("Project or block file."));
    const QCommandLineOption jsonOption(
        QStringLiteral("json"), QStringLiteral("Print the comparison as one JSON document."));
    line.addOption(jsonOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    // Whether an input is a block is known only once it has been read; `a` and `b` below are
    // rebuilt with each map's fromBlock.
    const DiffInput inputA{line.argument(0), false};
    const DiffInput inputB{line.argument(1), false};
    // Standard input can feed only one side, so "-" for both is a usage error raised before either
    // input is read.
    if (inputA.path == QLatin1String("-") && inputB.path == QLatin1String("-"))
        return usageError(QStringLiteral("diff"),
                          QStringLiteral("standard input can be only one of the two inputs"));
    MemoryMap mapA;
    MemoryMap mapB;
    MapFailure failure;
    // With `||`, B is read only when A was read, so `failure` holds the first problem met. It is
    // reported with exit code 2, not 1, which would mean "different".
    if (!mapFromPath(inputA.path, &mapA, &failure) || !mapFromPath(inputB.path, &mapB, &failure))
        return reportMapFailure(failure, ExitUsage);
    const DiffInput a{inputA.path, mapA.fromBlock};
    const DiffInput b{inputB.path, mapB.fromBlock};
    const MapDiff diff = diffMaps(mapA, mapB);
    // One document, JSON when --json is set and plain otherwise, is printed whether or not the
    // maps differ; the exit code then tells which.
    writeOut(printDocument(documentForm(line.isSet(jsonOption)),
                           [&](Printer &printer) { renderDiff(printer, diff, a, b); }));
    return diff.same() ? ExitOk : ExitFailed;
}
