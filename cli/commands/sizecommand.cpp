// initdat size: the V memory budget of a project, block or exported project,
// with the change against a base and limits for a build gate.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/output/mapoutput.h"
#include "cli/output/printdocument.h"
#include "cli/output/sizeoutput.h"
#include "cli/platform/cliio.h"
#include "workflows/exchange/exportmap.h"
#include "workflows/map/mapsource.h"
#include "workflows/map/sizereport.h"

#include <QFileInfo>

using namespace initdat;

using namespace cli;

namespace {

// Serves both as the CommandLine's name and as the name usageError reports.
const QString command = QStringLiteral("size");

// The exit codes stated here follow runSize: ExitOk within the limits, ExitFailed once a limit is
// exceeded, ExitUsage when parsing fails or an input cannot be loaded.
const char description[] =
    "Show the V memory budget in the manner of a linker's memory usage report: the region with "
    "its used bytes, size, share used and largest free range, then the bytes and values of every "
    "page. With --base, the base's figures and a column of changes follow; pages are "
    "matched by name. A project, or a directory that 'initdat export' wrote, is compiled in "
    "memory and nothing is written; a block is read as a decompile reads it. A block records its "
    "V image but not the PLC's V memory size: its region is the image (VB0 to its highest "
    "assigned byte), and a --max-used percentage is a share of that image.\n\n"
    "Limits compare bytes: N% allows the used bytes up to N% of the region, rounded down; a "
    "limit is exceeded by more, not by as much.\n\n"
    "Exit 0 within the limits, 1 when a limit is exceeded (the report is printed and one line "
    "on standard error says which limit), 2 on trouble: a usage error, an input that cannot be "
    "read, or a project that does not compile (its messages, then a line naming the input).";

// hasBase is kept apart from base because only isSet tells whether --base was given. limits holds
// the raw --max-growth text beside its parsed value.
struct Options {
    QString input;
    QString base;
    bool hasBase = false;
    bool json = false;
    SizeLimits limits;
};

// Parses the command line; false with the exit code when the command ends
// here (help, usage error).
bool parseOptions(const QStringList &arguments, Options *options, int *exitCode)
{
    CommandLine line(command, QString::fromUtf8(description));
    line.addArgument(QStringLiteral("INPUT"),
                     QStringLiteral("Project file, block file (\"-\" for standard input) or "
                                    "exported project directory."));
    const QCommandLineOption baseOption(
        QStringLiteral("base"),
        QStringLiteral("Compare with this project, block or exported project directory."),
        QStringLiteral("BASE"));
    const QCommandLineOption usedOption(
        QStringLiteral("max-used"),
        QStringLiteral("Fail when more than N% of the region (at most two decimals) or more "
                       "than BYTES bytes are used."),
        QStringLiteral("N%|BYTES"));
    const QCommandLineOption growthOption(
        QStringLiteral("max-growth"),
        QStringLiteral("Fail when the used bytes grew by more than BYTES against --base."),
        QStringLiteral("BYTES"));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print the report as one JSON document."));
    // All four options are registered before the single parse.
    for (const QCommandLineOption &option : {baseOption, usedOption, growthOption, jsonOption})
        line.addOption(option);
    if (!line.parse(arguments, exitCode))
        return false;
    options->input = line.argument(0);
    options->hasBase = line.isSet(baseOption);
    options->base = line.value(baseOption);
    options->json = line.isSet(jsonOption);
    QString error;
    SizeLimits &limits = options->limits;
    limits.hasMaxUsed = line.isSet(usedOption);
    limits.hasMaxGrowth = line.isSet(growthOption);
    limits.maxGrowthGiven = line.value(growthOption);
    // The else-if reports only the first bad limit: when --max-used fails to parse, --max-growth
    // is not parsed at all.
    if (limits.hasMaxUsed && !parseUsedLimit(line.value(usedOption), &limits.maxUsed, &error))
        error.prepend(QStringLiteral("--max-used: "));
    else if (limits.hasMaxGrowth &&
             !parseByteCount(limits.maxGrowthGiven, &limits.maxGrowth, &error))
        error.prepend(QStringLiteral("--max-growth: "));
    // Each later check runs only while error is still empty, so the first problem wins. For
    // example, '--max-growth 10' without --base gives the needs-base message.
    if (error.isEmpty() && limits.hasMaxGrowth && !options->hasBase)
        error = QStringLiteral("--max-growth needs --base: growth is measured against a base");
    // Both inputs cannot read standard input, so 'size - --base -' is a usage error.
    if (error.isEmpty() && options->hasBase && options->input == QLatin1String("-") &&
        options->base == QLatin1String("-"))
        error = QStringLiteral("standard input ('-') can be only one of the inputs");
    // Every option error becomes a usage error under the command name, and its code is handed back
    // through exitCode.
    if (!error.isEmpty()) {
        *exitCode = usageError(command, error);
        return false;
    }
    return true;
}

// '-' is excluded first, so standard input is never looked up as a path. A directory counts as an
// exported project; anything else goes to mapFromPath.
bool isExportDirectory(const QString &path)
{
    return path != QLatin1String("-") && QFileInfo(path).isDir();
}

// Reads one input; on trouble prints why (naming the base as such) and
// returns false.
bool loadSide(const QString &path, bool isBase, SizeSide *side)
{
    // The path is stored even when the read fails.
    side->path = path;
    MapFailure failure;
    bool ok = false;
    if (isExportDirectory(path)) {
        side->source = QStringLiteral("export");
        ok = mapFromExportDirectory(path, &side->map, &failure);
    } else {
        ok = mapFromPath(path, &side->map, &failure);
        // The source is set after the read because it depends on map.fromBlock, which the read
        // fills in.
        side->source = side->map.fromBlock ? QStringLiteral("block") : QStringLiteral("project");
    }
    if (ok)
        return true;
    // An empty reason gets a line naming the input, such as 'old.prj: the project does not
    // compile', or 'exported project' for a directory.
    if (failure.reason.isEmpty()) {
        failure.reason = QStringLiteral("%1: the %2 does not compile")
                             .arg(path, isExportDirectory(path) ? QStringLiteral("exported project")
                                                                : QStringLiteral("project"));
    }
    if (isBase)
        failure.reason += QStringLiteral(" (the base)");
    // Every load failure is reported with ExitUsage, the same code runSize returns.
    reportMapFailure(failure, ExitUsage);
    return false;
}

} // namespace

int runSize(const QStringList &arguments)
{
    Options options;
    int exitCode = ExitOk;
    if (!parseOptions(arguments, &options, &exitCode))
        return exitCode;
    SizeSide input;
    SizeSide base;
    // The base is loaded only once the input has loaded, so a bad input stops the command before
    // the base is read.
    if (!loadSide(options.input, false, &input) ||
        (options.hasBase && !loadSide(options.base, true, &base)))
        return ExitUsage;
    // Without --base the report gets a null base, so it has no base figures to compare against.
    const SizeReport report =
        buildSizeReport(input, options.hasBase ? &base : nullptr, options.limits);
    // The report is printed before the limit check, so it appears even when a limit is exceeded.
    writeOut(printDocument(documentForm(options.json),
                           [&](Printer &printer) { renderSize(printer, report); }));
    if (!report.exceeded())
        return ExitOk;
    // One line follows the report, saying which limit was exceeded.
    fail(QStringLiteral("size limit exceeded: ") + report.reason());
    return ExitFailed;
}
