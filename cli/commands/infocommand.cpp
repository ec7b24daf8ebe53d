// initdat info: a project's PLC type, V memory, symbols and pages.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/projectaccess.h"
#include "cli/output/infooutput.h"
#include "cli/output/printdocument.h"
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
    // Each symbol is tested on its own, so every symbol whose name has the form of a V address
    // gets a separate warning line on standard error, and a project with none prints nothing here.
    for (const PrjSymbolEntry &symbol : symbols) {
        if (!isPrjAddressFormName(symbol.name))
            continue;
        // Both %1 markers take the symbol's name and %2 takes its text, so the warning names the
        // symbol twice and shows the text that page lines get in its place.
        warn(QStringLiteral("symbol '%1' has the form of a V address: page lines that name %1 "
                            "use '%2' instead (rename or remove the symbol)")
                 .arg(symbol.name, symbol.text));
    }
}

} // namespace

// defineInfo only declares the PROJECT argument and the --json option; the dispatcher parses the
// arguments with it and meets NeedsProject before runInfo runs, as main's command table pairs
// them.
void defineInfo(CommandLine &line)
{
    // This text is the command's help and describes the output's escaping and the JSON form, so a
    // change to how names are printed needs the same change here.
    line.setDescription(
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
    // runInfo reads this option back by its name "json", so renaming it here means changing that
    // lookup too.
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print the same as one JSON document."));
    line.addOption(jsonOption);
}

// The project is checked (NeedsProject).
int runInfo(const CommandLine &line)
{
    const QString projectPath = line.argument(0);
    ProjectModel facts;
    // On a failed read runInfo returns ExitFailed and prints nothing further itself.
    if (!readProjectFacts(projectPath, &facts))
        return ExitFailed;
    // With --json no address-form warning is given; the warnings come only with the text form.
    const bool json = line.isSet(QStringLiteral("json"));
    if (!json)
        warnAboutAddressSymbols(facts.symbols);
    // Any warnings reach standard error before the document is written; documentForm picks JSON or
    // text from the same flag, and the whole document goes to standard output in one write.
    writeOut(printDocument(documentForm(json),
                           [&](Printer &printer) { renderInfo(printer, projectPath, facts); }));
    return ExitOk;
}
