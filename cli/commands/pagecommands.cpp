// initdat page list|add|set|get|rm: the data pages of a project.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/io/boundedread.h"
#include "workflows/project/pagename.h"
#include "workflows/project/storereason.h"

#include "block/datapagerecord.h"
#include "compiler/initdatblkcompiler.h"

#include <prjproject.h>
#include <prjtransaction.h>

using namespace initdat;

using namespace cli;

namespace {

// The page text from FILE or standard input, bytes exactly as given (line
// ends included) apart from a leading byte order mark.
bool readPageText(const QString &file, QString *text)
{
    QByteArray bytes;
    QString error;
    // An empty FILE and '-' both mean standard input, so 'page add P N' and 'page add P N -' read
    // the same source.
    const bool fromStdin = file.isEmpty() || file == QLatin1String("-");
    // Without a file and without a pipe the command would wait in silence.
    if (fromStdin && stdinIsTerminal())
        notice(QStringLiteral("reading the page text from standard input until end of file "
                              "(Ctrl-D)"));
    // On a read failure the reason from readInput is printed as it stands, and nothing is decoded.
    if (!readInput(file, &bytes, &error)) {
        fail(error);
        return false;
    }
    // When decodeUtf8 reports failure, the whole text is refused and nothing is stored.
    if (!decodeUtf8(bytes, text)) {
        // The message names "standard input" rather than an empty name or '-'.
        const QString source = fromStdin ? QStringLiteral("standard input") : file;
        fail(QStringLiteral("%1: page text is not valid UTF-8").arg(source));
        return false;
    }
    // A leading byte order mark marks the encoding and is no part of the
    // text: the library drops it when it reads a page, so storing it would
    // keep bytes that neither a compile nor 'page get' ever shows. 'import'
    // drops it from a page file the same way, and both say so.
    if (text->startsWith(QChar(0xFEFF))) {
        // Only one mark is removed: a text that starts with two U+FEFF characters keeps the second
        // one.
        text->remove(0, 1);
        warn(QStringLiteral("%1: the leading byte order mark is dropped (it marks the encoding "
                            "and is no part of the page text)")
                 .arg(fromStdin ? QStringLiteral("standard input") : file));
    }
    return true;
}

// A compile takes at most this many pages; a page beyond them could never
// be compiled.
bool roomForAnotherPage(const QString &projectPath)
{
    // The limit is the compiler's own, so this check and a compile count against the same number.
    const int maxPages = InitDatBlkCompiler::maxPageCount;
    // An empty list can mean either a project without pages or a failed read. A non-empty
    // prjLastError marks the failed read.
    const QStringList pages = getPrjObjectChildren(projectPath, PrjInitDataPages);
    if (pages.isEmpty() && !prjLastError().isEmpty()) {
        fail(projectMessage(projectPath, prjLastError()));
        return false;
    }
    // With a limit of 128, a project of 127 pages takes one more, and one of 128 is refused.
    if (pages.size() < maxPages)
        return true;
    fail(QStringLiteral("%1: the project already has %2 pages, the most that a compile takes")
             .arg(projectPath, QString::number(maxPages)));
    return false;
}

// PROJECT is always registered first, so line.argument(0) is the project path in every page
// command that calls this.
void addProjectArgument(CommandLine &line)
{
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
}

} // namespace

// Each name is followed by a newline, including the last. A project with no pages prints nothing
// and still exits with ExitOk.
int runPageList(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("page list"),
                     QStringLiteral("Print the names of the project's data pages in project "
                                    "order, one per line."));
    addProjectArgument(line);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    if (!requireProject(projectPath))
        return ExitFailed;
    // An empty list with an error set is a failed read, not an empty project, as in
    // roomForAnotherPage.
    const QStringList pages = getPrjObjectChildren(projectPath, PrjInitDataPages);
    if (pages.isEmpty() && !prjLastError().isEmpty())
        return fail(projectMessage(projectPath, prjLastError()));
    QString text;
    for (const QString &page : pages)
        text += page + QLatin1Char('\n');
    // Names are written as UTF-8, whatever the local encoding is.
    writeOut(text.toUtf8());
    return ExitOk;
}

// The room check runs twice: once before the text is read, so a full project is refused at once,
// and again under the transaction, where the count is binding.
int runPageAdd(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("page add"),
                     QStringLiteral("Add a new data page at the end of the project. Its text "
                                    "(UTF-8) is read from FILE, or from standard input until end "
                                    "of file when FILE is missing or '-', and stored byte for "
                                    "byte (line ends included; a leading byte order mark is "
                                    "dropped). A project holds at most 128 pages."));
    addProjectArgument(line);
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Name of the new page."));
    line.addArgument(QStringLiteral("FILE"), QStringLiteral("File holding the page text."), true);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString pageName = line.argument(1);
    QString reason;
    if (!checkNewPageName(pageName, &reason))
        return fail(QStringLiteral("page '%1': %2").arg(pageName, reason));
    if (!requireProject(projectPath))
        return ExitFailed;
    if (pageExists(projectPath, pageName))
        return fail(
            QStringLiteral("%1: a page named '%2' already exists").arg(projectPath, pageName));
    // A full project refuses the page before its text is read: nobody types
    // a page at the terminal only to have it refused.
    if (!roomForAnotherPage(projectPath))
        return ExitFailed;
    QString text;
    if (!readPageText(line.argument(2), &text))
        return ExitFailed;

    // Creating the page and writing its text either both happen or neither.
    PrjStoreTransaction transaction(projectPath);
    // The transaction opens only after the text is read, so the project is not held while someone
    // types at the terminal.
    if (!transaction.isActive())
        return fail(
            projectMessage(projectPath, storeReason(QStringLiteral("cannot open the project"))));
    // Counted under the transaction, so that two hosts cannot both add the
    // last page that fits.
    if (!roomForAnotherPage(projectPath))
        return ExitFailed;
    // insertDatBlock creates the page and writes its text in one call. Returning here skips the
    // commit.
    if (!InitDatBlkCompiler::insertDatBlock(projectPath, pageName, text)) {
        return fail(
            QStringLiteral("%1: cannot add page '%2': %3")
                .arg(projectPath, pageName, storeReason(QStringLiteral("refused by the project"))));
    }
    // Nothing is saved until the commit succeeds; a failed commit is reported as the page not
    // being saved.
    if (!transaction.commit())
        return fail(
            projectMessage(projectPath, storeReason(QStringLiteral("cannot save the page"))));
    return ExitOk;
}

// requirePage runs before the text is read, so 'page set' never creates a page and never reads
// input for a missing one. Only the stored content of the existing child is replaced.
int runPageSet(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("page set"),
                     QStringLiteral("Replace the text of an existing data page; the page keeps "
                                    "its place and password. The text (UTF-8) is read from "
                                    "FILE, or from standard input when FILE is missing or '-'."));
    addProjectArgument(line);
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Name of the page."));
    line.addArgument(QStringLiteral("FILE"), QStringLiteral("File holding the page text."), true);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString pageName = line.argument(1);
    if (!requireProject(projectPath) || !requirePage(projectPath, pageName))
        return ExitFailed;
    QString text;
    if (!readPageText(line.argument(2), &text))
        return ExitFailed;
    // The text is stored in the form datapagerecord::encode gives it, in a single store call
    // without a transaction.
    if (!savePrjObjectChildContent(projectPath, PrjInitDataPages, pageName,
                                   datapagerecord::encode(text))) {
        return fail(
            QStringLiteral("%1: cannot save page '%2': %3")
                .arg(projectPath, pageName, storeReason(QStringLiteral("refused by the project"))));
    }
    return ExitOk;
}

// The page is known to exist (requirePage), so a failed read is put down to its record.
int runPageGet(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("page get"),
                     QStringLiteral("Print the text of a data page exactly as stored, with "
                                    "nothing added."));
    addProjectArgument(line);
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Name of the page."));
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString pageName = line.argument(1);
    if (!requireProject(projectPath) || !requirePage(projectPath, pageName))
        return ExitFailed;
    QString text;
    if (!InitDatBlkCompiler::getDatBlock(projectPath, pageName, text)) {
        return fail(
            QStringLiteral("%1: page '%2' cannot be read: %3")
                .arg(projectPath, pageName, storeReason(QStringLiteral("its record is damaged"))));
    }
    // The text is written in the local 8-bit encoding, with no newline added.
    writeOut(text.toLocal8Bit());
    return ExitOk;
}

// Both checks pass before deletePrjObjectChild runs, so a missing page is reported by requirePage,
// not as a refusal.
int runPageRm(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("page rm"),
                     QStringLiteral("Remove a data page with its text and password."));
    addProjectArgument(line);
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Name of the page."));
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString pageName = line.argument(1);
    if (!requireProject(projectPath) || !requirePage(projectPath, pageName))
        return ExitFailed;
    if (!deletePrjObjectChild(projectPath, PrjInitDataPages, pageName)) {
        return fail(
            QStringLiteral("%1: cannot remove page '%2': %3")
                .arg(projectPath, pageName, storeReason(QStringLiteral("refused by the project"))));
    }
    return ExitOk;
}
