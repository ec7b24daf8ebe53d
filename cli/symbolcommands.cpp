// initdat symbol set|rm|list: the project's global symbols.
#include "cli/cliio.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/csvreader.h"
#include "cli/projectaccess.h"
#include "cli/symbolname.h"

#include <prjsymboloperator.h>

using namespace cli;

// Parses PROJECT NAME TEXT and an optional --comment, checks the name and text before the project,
// then adds or replaces the symbol through setPrjGlobalSymbol.
int runSymbolSet(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("symbol set"),
                     QStringLiteral("Add a global symbol or replace one of the same name. TEXT is "
                                    "what a page line reads in its place: an address such as VW4, "
                                    "or a value such as 100 or 'AB'."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    line.addArgument(QStringLiteral("NAME"),
                     QStringLiteral("Symbol name: a letter, underscore or CJK ideograph, then "
                                    "letters, digits, underscores or CJK ideographs."));
    line.addArgument(QStringLiteral("TEXT"), QStringLiteral("What the symbol stands for."));
    const QCommandLineOption commentOption(QStringLiteral("comment"),
                                           QStringLiteral("Comment kept with the symbol."),
                                           QStringLiteral("TEXT"));
    line.addOption(commentOption);
    int exitCode = ExitOk;
    // When parse returns false, exitCode already holds the code the command ends with.
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString name = line.argument(1);
    const QString text = line.argument(2);
    // Name and text are checked before requireProject, so a bad argument fails without the project
    // being looked at; a text of only blanks counts as empty.
    if (!isUsableSymbolName(name))
        return fail(QStringLiteral("'%1' is not a symbol name a page line can use").arg(name));
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("symbol '%1' needs a text").arg(name));
    if (!requireProject(projectPath))
        return ExitFailed;
    // When the store gives no reason of its own, the message ends with "refused by the project".
    if (!setPrjGlobalSymbol(projectPath, name, text, line.value(commentOption))) {
        return fail(
            QStringLiteral("%1: cannot set symbol '%2': %3")
                .arg(projectPath, name, storeReason(QStringLiteral("refused by the project"))));
    }
    return ExitOk;
}

int runSymbolRm(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("symbol rm"), QStringLiteral("Remove a global symbol."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Symbol name."));
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString name = line.argument(1);
    if (!requireProject(projectPath))
        return ExitFailed;
    // A failed removal with no reason from the store is reported as a missing symbol.
    if (!removePrjGlobalSymbol(projectPath, name)) {
        return fail(QStringLiteral("%1: cannot remove symbol '%2': %3")
                        .arg(projectPath, name, storeReason(QStringLiteral("no such symbol"))));
    }
    return ExitOk;
}

// Prints the symbols as CSV on standard output, in the order getPrjGlobalSymbols returns them,
// with each field passed through csvField.
int runSymbolList(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("symbol list"),
                     QStringLiteral("Print the global symbols ordered by name as CSV with the "
                                    "header line name,text,comment, in the form that 'initdat "
                                    "symbol import' reads."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    if (!requireProject(projectPath))
        return ExitFailed;
    bool ok = false;
    const QList<PrjSymbolEntry> symbols = getPrjGlobalSymbols(projectPath, &ok);
    // ok separates a failed read from a project that has no symbols; the latter prints only the
    // header line.
    if (!ok)
        return fail(QStringLiteral("%1: %2").arg(
            projectPath, storeReason(QStringLiteral("cannot read the symbols"))));
    // The whole text is built first and written once by writeOut, as UTF-8.
    QString text = QStringLiteral("name,text,comment\n");
    for (const PrjSymbolEntry &symbol : symbols) {
        text += csvField(symbol.name) + QLatin1Char(',') + csvField(symbol.text) +
                QLatin1Char(',') + csvField(symbol.comment) + QLatin1Char('\n');
    }
    writeOut(text.toUtf8());
    return ExitOk;
}
