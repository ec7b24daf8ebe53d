// initdat info: a project's PLC type, V memory, symbols and pages.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/output/infojson.h"
#include "cli/output/onelinename.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectmodel.h"

#include <prjsymboloperator.h>

using namespace cli;
using namespace initdat;

namespace {

// Symbols made before the symbol table refused address-form names still
// open; they take over their address in every page line, so say so.
void warnAboutAddressSymbols(const QList<PrjSymbolEntry> &symbols)
{
    for (const PrjSymbolEntry &symbol : symbols) {
        if (!isPrjAddressFormName(symbol.name))
            continue;
        warn(QStringLiteral("symbol '%1' has the form of a V address: page lines that name %1 "
                            "use '%2' instead (rename or remove the symbol)")
                 .arg(symbol.name, symbol.text));
    }
}

} // namespace

int runInfo(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("info"),
                     QStringLiteral("Show a project's PLC type and version, V memory size, symbol "
                                    "count, the data pages in project order and the pages with "
                                    "a password. Each list is a line \"Pages: N\" or \"Pages "
                                    "with a password: N\" followed by N page names, one per "
                                    "line. In names (and the PLC type and version), a "
                                    "backslash is written as \\\\, a line feed, tab or carriage "
                                    "return as \\n, \\t or \\r, any other control character as "
                                    "\\xHH and a line or paragraph separator as \\uHHHH; --json "
                                    "gives the names as stored. Symbols whose names have the "
                                    "form of a V address are warned about on standard error."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print the same as one JSON document."));
    line.addOption(jsonOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    ProjectModel facts;
    if (!readProjectFacts(projectPath, &facts))
        return ExitFailed;
    if (line.isSet(jsonOption))
        return writeInfoJson(projectPath, facts);
    warnAboutAddressSymbols(facts.symbols);
    QString text;
    text += QStringLiteral("PLC type: %1\n").arg(oneLineName(facts.plcType));
    text += QStringLiteral("PLC version: %1\n").arg(oneLineName(facts.plcVersion));
    text += QStringLiteral("V memory: %1 bytes\n").arg(facts.vSize);
    text += QStringLiteral("Symbols: %1\n").arg(facts.symbols.size());
    // Page names may hold blanks and parentheses: each list is a count line
    // followed by exactly that many names, one per line, escaped so that no
    // name spans two lines.
    QStringList pages;
    QStringList protectedPages;
    for (const ProjectPage &page : facts.pages) {
        pages.append(page.name);
        if (page.passwordEnabled)
            protectedPages.append(page.name);
    }
    text += QStringLiteral("Pages: %1\n").arg(pages.size());
    for (const QString &page : pages)
        text += oneLineName(page) + QLatin1Char('\n');
    text += QStringLiteral("Pages with a password: %1\n").arg(protectedPages.size());
    for (const QString &page : protectedPages)
        text += oneLineName(page) + QLatin1Char('\n');
    writeOut(text.toUtf8());
    return ExitOk;
}
