// initdat symbol set: adds or replaces a global symbol.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"
#include "workflows/project/symbolname.h"

using namespace cli;
using namespace initdat;

// Checks the name and text without opening the project, then writes the symbol, then only warns
// when the text is of no use to a page line.
int runSymbolSet(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("symbol set"),
                     QStringLiteral("Add a global symbol or replace one of the same name. TEXT is "
                                    "what a page line reads in its place: an address such as VW4, "
                                    "or a value such as 100 or 'AB'."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    line.addArgument(QStringLiteral("NAME"),
                     QStringLiteral("Symbol name: a letter, underscore or CJK ideograph, then "
                                    "letters, digits, underscores or CJK ideographs; not of "
                                    "the form of a V address (VB7, vw12)."));
    line.addArgument(QStringLiteral("TEXT"), QStringLiteral("What the symbol stands for."));
    const QCommandLineOption commentOption(QStringLiteral("comment"),
                                           QStringLiteral("Comment kept with the symbol (without "
                                                          "it, a replaced symbol keeps its "
                                                          "comment)."),
                                           QStringLiteral("TEXT"));
    line.addOption(commentOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString name = line.argument(1);
    const QString text = line.argument(2);
    // Both checks fail before requireProject, so a bad name or a blank text is reported even for a
    // missing project.
    if (!isUsableSymbolName(name))
        return fail(QStringLiteral("'%1' is not a symbol name a page line can use").arg(name));
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("symbol '%1' needs a text").arg(name));
    if (!requireProject(projectPath))
        return ExitFailed;
    // Without --comment the symbol keeps the comment it has (a null text).
    QString comment;
    // A --comment given with an empty value becomes "" and clears the comment; with no --comment
    // the comment stays null, which keeps the stored one.
    if (line.isSet(commentOption))
        comment =
            line.value(commentOption).isNull() ? QStringLiteral("") : line.value(commentOption);
    QString reason;
    // The reason from setSymbol is printed as given, and nothing is written when it fails.
    if (!setSymbol(projectPath, name, text, comment, &reason))
        return fail(reason);
    // This check runs after the write and only warns. The symbol stays stored and the exit code
    // stays 0 even when the text is neither a V address within the project's V area nor a number
    // or string literal.
    if (!isUsableSymbolText(text, projectVAreaSize(projectPath))) {
        warn(QStringLiteral("symbol '%1': '%2' is neither a V address of this project nor a "
                            "number or string literal, so no page line can use it")
                 .arg(name, text));
    }
    return ExitOk;
}
