// initdat export: a project as plain files, or as one text for git.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/exchange/exportedproject.h"
#include "workflows/exchange/exportwriter.h"
#include "workflows/exchange/projectexport.h"
#include "workflows/project/pagename.h"
#include "workflows/project/projectmodel.h"
#include "workflows/project/symbolname.h"

#include "compiler/initdatblkcompiler.h"

using namespace initdat;

using namespace cli;

namespace {

// A name as one line of text: control characters as \xHH.
QString printableName(const QString &name)
{
    // Each Other_Control character becomes \x and two hex digits, zero-padded: a tab (U+0009) in
    // "a<tab>b" is shown as "a\x09b".
    QString shown;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// Every page warning names the page with its control characters made visible and says that an
// import of the export refuses it.
void warnPage(const ExportedPage &page, const QString &what)
{
    warn(QStringLiteral("page '%1': %2; an import of this export refuses it")
             .arg(printableName(page.name), what));
}

// Pages and symbols of older projects (or of projects changed by other
// tools) that the single commands now refuse are exported as they are, but
// an import of the export refuses them: each is named here. Only symbols
// that are not plain ASCII names with a text can be refused; `symbols` holds
// those.
void warnAboutRefusedParts(const ExportedProject &project, const QList<PrjSymbolEntry> &symbols)
{
    // Taken from the compiler, so this warning matches the page count a compile takes; every page
    // is still exported, and only one warning is given for all of them.
    const int maxPages = InitDatBlkCompiler::maxPageCount;
    if (project.pages.size() > maxPages) {
        warn(QStringLiteral("the project has %1 pages; an import of this export refuses pages "
                            "beyond %2, the most that a compile takes")
                 .arg(QString::number(project.pages.size()), QString::number(maxPages)));
    }
    for (const ExportedPage &page : project.pages) {
        QString reason;
        // A name is checked the way a new page name is; when it fails, checkNewPageName's reason
        // becomes the warning text.
        if (!checkNewPageName(page.name, &reason))
            warnPage(page, reason);
        QString password;
        // Only a password that decodes and then fails the text check for 'page password' is warned
        // about; a password that does not decode gets no warning here.
        if (page.hasPassword && decodePagePassword(page.password, &password) &&
            !isPagePasswordText(password))
            warnPage(page, QStringLiteral("its password holds characters that 'page password' "
                                          "does not take (set a new password)"));
    }
    for (const PrjSymbolEntry &symbol : symbols) {
        // The three tests are tried in order and exclude each other, so each symbol gets at most
        // one warning: address form first, then an unusable name, then missing text.
        if (isPrjAddressFormName(symbol.name)) {
            warn(QStringLiteral("symbol '%1' has the form of a V address; an import of this "
                                "export refuses it (rename or remove the symbol)")
                     .arg(symbol.name));
        } else if (!isUsableSymbolName(symbol.name)) {
            const QString notUtf8 = symbol.name.contains(QChar(QChar::ReplacementCharacter))
                                        ? QStringLiteral(" (U+FFFD stands for bytes that are "
                                                         "not UTF-8)")
                                        : QString();
            warn(QStringLiteral("symbol '%1' is not a symbol name a page line can use%2; an "
                                "import of this export refuses it (rename or remove the symbol)")
                     .arg(printableName(symbol.name), notUtf8));
        } else if (symbol.text.trimmed().isEmpty()) {
            warn(QStringLiteral("symbol '%1' has no text; an import of this export refuses it")
                     .arg(symbol.name));
        }
    }
}

} // namespace

int runExport(const QStringList &arguments)
{
    CommandLine line(
        QStringLiteral("export"),
        QStringLiteral("Write the project as plain files into DIR (created if missing): the "
                       "manifest initdat-manifest.txt (PLC type and version, page order, page "
                       "files, protection), symbols.csv, .gitattributes and one UTF-8 file per "
                       "page under pages/. DIR must be empty or hold an earlier export, which "
                       "is replaced whole. A page password is kept as the 4 encoded bytes a "
                       "block keeps, never in clear text. With --stdout the same content is "
                       "printed as one text instead (for git's textconv)."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    line.addArgument(QStringLiteral("DIR"), QStringLiteral("Directory to write."), true);
    const QCommandLineOption stdoutOption(QStringLiteral("stdout"),
                                          QStringLiteral("Print the export as one text."));
    line.addOption(stdoutOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;
    const QString projectPath = line.argument(0);
    const QString directory = line.argument(1);
    const bool toStdout = line.isSet(stdoutOption);
    // The two sides are equal when both DIR and --stdout are given (true, true) or neither is
    // (false, false). DIR is optional and empty when left out, so exactly one of the two must be
    // present.
    if (toStdout == !directory.isEmpty()) {
        return usageError(QStringLiteral("export"),
                          toStdout ? QStringLiteral("give either DIR or --stdout, not both")
                                   : QStringLiteral("missing DIR (or --stdout)"));
    }
    // Runs after the usage checks, so a bad command line exits 2 before the project is looked at.
    if (!requireProject(projectPath))
        return ExitFailed;

    ExportedProject project;
    QList<PrjSymbolEntry> unusualSymbols;
    QStringList warnings;
    QString error;
    // Reading problems stop the export before any warning is printed. The read's own warnings come
    // next, then the refused parts, all before anything is written.
    if (!readProjectForExportFiles(projectPath, &project, &unusualSymbols, &warnings, &error))
        return fail(QStringLiteral("%1: %2").arg(projectPath, error));
    for (const QString &warning : warnings)
        warn(warning);
    warnAboutRefusedParts(project, unusualSymbols);
    // One file list serves both forms, so --stdout prints the same content a directory export
    // would write.
    const QList<ExportedFile> files = exportedFiles(project);
    if (toStdout) {
        writeOut(exportedText(files));
        return ExitOk;
    }
    // The warnings above are already printed when writing fails; the failure then ends the command
    // with writeExportDirectory's reason.
    if (!writeExportDirectory(directory, files, projectPath, &error))
        return fail(error);
    return ExitOk;
}
