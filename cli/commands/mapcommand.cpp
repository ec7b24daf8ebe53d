// initdat map: where the V memory goes, as text, JSON or an HTML picture.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/output/htmlmap.h"
#include "cli/output/mapoutput.h"
#include "cli/output/printdocument.h"
#include "cli/platform/cliio.h"
#include "workflows/io/samefile.h"
#include "workflows/map/mapsource.h"

#include <QSaveFile>

using namespace initdat;

using namespace cli;

namespace {

// QSaveFile writes into a temporary file and replaces the file at path only on commit, so a failed
// write leaves any existing file there as it was.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // The checks stop at the first failure: a failed open, a short write or a failed commit each
    // leaves QSaveFile's error text in error.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// runMap parses its own arguments, so main's command table lists it with run only.
int runMap(const QStringList &arguments)
{
    CommandLine line(
        QStringLiteral("map"),
        QStringLiteral(
            "Show where the V memory goes: the usage summary, then the used ranges (the bytes of "
            "one page line) and the free ranges in address order. A project is compiled in "
            "memory (no block or used-address file is written); a block is read as a decompile "
            "would read it, and its lines are those of the rebuilt pages. A project that does "
            "not compile gives its messages and exit code 1."));
    line.addArgument(QStringLiteral("INPUT"),
                     QStringLiteral("Project file, or block file (\"-\" for standard input)."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print the map as one JSON document."));
    const QCommandLineOption htmlOption(
        QStringLiteral("html"),
        QStringLiteral("Also write the map as a self-contained HTML picture to FILE."),
        QStringLiteral("FILE"));
    line.addOption(jsonOption);
    line.addOption(htmlOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString path = line.argument(0);
    // The picture never replaces what it shows.
    if (line.isSet(htmlOption) && path != QLatin1String("-") &&
        isSameFile(path, line.value(htmlOption))) {
        // The clash is caught before the input is read, so no mapping work is done; "-" is left
        // out because standard input has no path to compare.
        return fail(QStringLiteral("%1: the HTML map would overwrite its own input")
                        .arg(line.value(htmlOption)));
    }
    MemoryMap map;
    MapFailure failure;
    // A failed read or compile is reported by reportMapFailure, which is handed ExitFailed, and
    // its result is the exit code.
    if (!mapFromPath(path, &map, &failure))
        return reportMapFailure(failure, ExitFailed);
    // The HTML file is written before the text or JSON map, so a failed write ends the command
    // with nothing on standard output.
    if (line.isSet(htmlOption)) {
        QString error;
        const QString htmlPath = line.value(htmlOption);
        // The input path is passed as given, "-" included.
        if (!writeFile(htmlPath, mapHtml(map, path), &error))
            return fail(QStringLiteral("%1: cannot write: %2").arg(htmlPath, error));
    }
    // The map always goes to standard output, with or without --html; --json changes only this
    // document's form, not the HTML picture.
    writeOut(printDocument(documentForm(line.isSet(jsonOption)),
                           [&](Printer &printer) { renderMap(printer, map, path); }));
    return ExitOk;
}
