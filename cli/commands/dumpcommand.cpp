// initdat dump: a readable listing of a block file (header, page table and
// every value descriptor), as far as the block is sound, then its first fault.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/output/dumplisting.h"
#include "cli/output/dumpoutput.h"
#include "cli/output/printdocument.h"
#include "cli/platform/cliio.h"
#include "workflows/io/boundedread.h"

using namespace initdat;

using namespace cli;

// Parses its own arguments after the word "dump"; --help and usage errors end in line.parse with
// its exit code.
int runDump(const QStringList &arguments)
{
    CommandLine line(
        QStringLiteral("dump"),
        QStringLiteral(
            "List the contents of a block file: header fields, page "
            "table (without passwords) and every value with its V "
            "address, width, value type tag, page and value as it "
            "would be decompiled; \"offset\" is the descriptor's place in "
            "the decompressed page section, \"line\" tells whether the "
            "value starts a page line or continues one. A damaged block is listed as far "
            "as it is sound, followed by its first fault and the offset "
            "where it was found; the exit code is then 1.\n\n"
            "--textconv gives the listing for git's textconv driver "
            "(git config diff.initdat-block.textconv \"initdat dump --textconv\"): "
            "without the \"block\" line (git passes a temporary file) and "
            "without the \"time stamp\" line (every compile sets a new one), so "
            "that two blocks with the same contents list the same; a damaged "
            "block is still reported on standard error and listed with its "
            "fault, but the exit code is 0 so that git shows the diff."));
    line.addArgument(QStringLiteral("BLOCK"),
                     QStringLiteral("Block file (\"-\" for standard input)."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print the listing as one JSON document."));
    line.addOption(jsonOption);
    const QCommandLineOption textconvOption(
        QStringLiteral("textconv"),
        QStringLiteral("Leave out the path and the time stamp, and exit 0 on a damaged "
                       "block (for git's textconv)."));
    line.addOption(textconvOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    // "-" reads standard input; the path is passed to the listing as given, and the --textconv
    // form leaves it out.
    const QString path = line.argument(0);
    const bool textconv = line.isSet(textconvOption);
    const bool json = line.isSet(jsonOption);
    // --textconv asks for git's text listing, so a JSON listing with it is a usage error (exit 2),
    // found before the block is read.
    if (textconv && json)
        return usageError(QStringLiteral("dump"),
                          QStringLiteral("--json and --textconv cannot be combined"));
    QByteArray block;
    QString error;
    // Only an input that cannot be read stops here. A damaged block is still read into a listing
    // below.
    if (!readBlockInput(path, &block, &error))
        return fail(error);
    // The listing goes as far as the block is sound and keeps its first fault in dump.fault; an
    // empty fault means the whole block was listed.
    const DumpListing dump = readDumpListing(block);
    // The listing is printed even for a damaged block, so standard output shows everything up to
    // the fault before the fault is reported.
    writeOut(printDocument(documentForm(json),
                           [&](Printer &printer) { renderDump(printer, path, textconv, dump); }));
    if (dump.fault.isEmpty())
        return ExitOk;
    // fail is called in both modes, so the fault always reaches standard error as "path: fault".
    // Only its exit code is dropped under --textconv: a damaged block then gives a listing, the
    // message and exit code 0.
    const int failed = fail(QStringLiteral("%1: %2").arg(path, dump.fault));
    // git's textconv shows the diff of a damaged block too.
    return textconv ? ExitOk : failed;
}
