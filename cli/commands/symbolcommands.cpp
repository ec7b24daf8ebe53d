// initdat symbol set|rm|list: the project's global symbols.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/exchange/csvreader.h"
#include "workflows/project/storereason.h"
#include "workflows/project/symbolname.h"

#include "compiler/initdatblk.h"

#include <plctypes.h>
#include <prjproject.h>
#include <prjsymboloperator.h>

using namespace initdat;

using namespace cli;

namespace {

// True when a page line can use `text` in a symbol's place: as an address
// inside the project's V memory, or as a number or string literal of some
// width.
bool isUsableSymbolText(const QString &text, int vAreaSize)
{
    // isValidAddr signals a valid address by returning 0. The width code it fills in is not used
    // here.
    int widthCode = 0;
    if (isValidAddr(text, vAreaSize, widthCode) == 0)
        return true;
    // A string literal is quoted with ' or " at both ends; anything else
    // can only be a number.
    const bool quoted = text.size() >= 2 && text.back() == text.front() &&
                        (text.front() == QLatin1Char('\'') || text.front() == QLatin1Char('"'));
    // Widths 0, 1 and 2 are tried in turn, and the first one that accepts the text is enough.
    for (int width = 0; width <= 2; ++width) {
        // Each pass hands the string check a fresh copy of the text.
        QString literal = text;
        if (quoted ? isValidStringInitDatBlk(literal, width) == 0 : isValidDigital(text, width))
            return true;
    }
    return false;
}

// The V area size comes from the address range that getPlcAddrRange gives for the project's PLC
// type and version, cast to int.
int projectVAreaSize(const QString &projectPath)
{
    QString plcType;
    QString plcVersion;
    getPrjPlcTypeVersion(projectPath, plcType, plcVersion);
    return int(getPlcAddrRange(plcType, plcVersion, QStringLiteral("V")));
}

} // namespace

// The name and the text are checked before the project is opened. A text that no page line can use
// is saved anyway and only draws a warning.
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
    // The name check needs no project, so a bad name is reported even for a missing project file.
    if (!isUsableSymbolName(name))
        return fail(QStringLiteral("'%1' is not a symbol name a page line can use").arg(name));
    // Text made only of blanks, such as "  ", counts as empty.
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("symbol '%1' needs a text").arg(name));
    if (!requireProject(projectPath))
        return ExitFailed;
    // Without --comment the symbol keeps the comment it has (a null text).
    QString comment;
    // Three cases: without --comment the string stays null, which keeps the stored comment; a null
    // value becomes a non-null empty string; any other value replaces the comment.
    if (line.isSet(commentOption))
        comment =
            line.value(commentOption).isNull() ? QStringLiteral("") : line.value(commentOption);
    if (!setPrjGlobalSymbol(projectPath, name, text, comment)) {
        return fail(
            QStringLiteral("%1: cannot set symbol '%2': %3")
                .arg(projectPath, name, storeReason(QStringLiteral("refused by the project"))));
    }
    // The warning comes after the save, so the symbol is kept and the command still exits with
    // ExitOk.
    if (!isUsableSymbolText(text, projectVAreaSize(projectPath))) {
        warn(QStringLiteral("symbol '%1': '%2' is neither a V address of this project nor a "
                            "number or string literal, so no page line can use it")
                 .arg(name, text));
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
    // A refused removal is reported with "no such symbol" passed to storeReason.
    if (!removePrjGlobalSymbol(projectPath, name)) {
        return fail(QStringLiteral("%1: cannot remove symbol '%2': %3")
                        .arg(projectPath, name, storeReason(QStringLiteral("no such symbol"))));
    }
    return ExitOk;
}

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
    // ok tells a failed read apart from a project with no symbols, since both give an empty list.
    const QList<PrjSymbolEntry> symbols = getPrjGlobalSymbols(projectPath, &ok);
    if (!ok)
        return fail(
            projectMessage(projectPath, storeReason(QStringLiteral("cannot read the symbols"))));
    // The header is always printed, so a project without symbols prints the header line alone.
    QString text = QStringLiteral("name,text,comment\n");
    for (const PrjSymbolEntry &symbol : symbols) {
        // Each field goes through csvField, keeping the CSV form that 'symbol import' reads back.
        text += csvField(symbol.name) + QLatin1Char(',') + csvField(symbol.text) +
                QLatin1Char(',') + csvField(symbol.comment) + QLatin1Char('\n');
    }
    writeOut(text.toUtf8());
    return ExitOk;
}
