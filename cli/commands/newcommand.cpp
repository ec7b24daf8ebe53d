// initdat new: creates an empty project file for a PLC type.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"

#include <plctypes.h>

using namespace cli;
using namespace initdat;

// runNew parses its own arguments and needs no existing project, so main's command table lists it
// with run only.
int runNew(const QStringList &arguments)
{
    // The list of known types in the help comes from knownPlcTypes, joined with ", ".
    CommandLine line(QStringLiteral("new"),
                     QStringLiteral("Create a new, empty project file for a PLC type.\n"
                                    "Known PLC types: %1. The type GENERIC takes its V memory "
                                    "size in bytes from --plc-version.")
                         .arg(knownPlcTypes().join(QLatin1String(", "))));
    line.addArgument(QStringLiteral("PROJECT"),
                     QStringLiteral("Path of the project file to create."));
    const QCommandLineOption plcOption(QStringLiteral("plc"), QStringLiteral("PLC type."),
                                       QStringLiteral("TYPE"));
    const QCommandLineOption versionOption(
        QStringLiteral("plc-version"),
        QStringLiteral("PLC version (for GENERIC: V size in bytes)."), QStringLiteral("VERSION"));
    line.addOption(plcOption);
    line.addOption(versionOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;
    // --plc is declared as an option, so the parser does not require it; its absence is checked
    // here and reported as a usage error, exit 2 by the main help.
    if (!line.isSet(plcOption))
        return usageError(QStringLiteral("new"), QStringLiteral("missing option --plc"));

    const QString projectPath = line.argument(0);
    const QString plcType = line.value(plcOption);
    // An unset --plc-version reaches createProject as an empty string.
    const QString plcVersion = line.value(versionOption);
    QString reason;
    // Every fault from createProject comes back as reason and is printed by fail, whose result is
    // the exit code.
    if (!createProject(projectPath, plcType, plcVersion, &reason))
        return fail(reason);
    return ExitOk;
}
