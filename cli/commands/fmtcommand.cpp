// initdat fmt: page files in the canonical layout. One file is printed
// formatted on standard output; with --check, the names of the files whose
// layout would change are listed, for hooks and CI. No file is written.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/output/onelinename.h"
#include "cli/platform/cliio.h"
#include "workflows/format/pageformat.h"
#include "workflows/io/boundedread.h"
#include "workflows/io/utf8lines.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace initdat;

using namespace cli;

namespace {

const QString command = QStringLiteral("fmt");

bool isStdin(const QString &file)
{
    return file == QLatin1String("-");
}

QString inputName(const QString &file)
{
    return isStdin(file) ? QStringLiteral("standard input") : file;
}

// True when standard output is the file `path` itself: a redirection to the
// file being read has already emptied it (">") or would add to it (">>").
bool stdoutIsFile(const QString &path)
{
    struct stat out {
    };
    struct stat in {
    };
    return ::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) &&
           ::stat(QFile::encodeName(path).constData(), &in) == 0 && out.st_dev == in.st_dev &&
           out.st_ino == in.st_ino;
}

// The text of one page file, exactly as its UTF-8 bytes say (a byte order
// mark included). Says why on standard error when it cannot.
bool readPageFile(const QString &file, QString *text)
{
    if (isStdin(file) && stdinIsTerminal())
        notice(QStringLiteral("reading the page text from standard input until end of file "
                              "(Ctrl-D)"));
    QByteArray bytes;
    QString error;
    if (!readInput(file, &bytes, &error)) {
        fail(QStringLiteral("%1: %2").arg(command, error));
        return false;
    }
    int badLine = 0;
    if (!decodeUtf8Lines(bytes, text, &badLine)) {
        fail(QStringLiteral("%1: %2: line %3 is not valid UTF-8")
                 .arg(command, inputName(file), QString::number(badLine)));
        return false;
    }
    return true;
}

// --check: every file is read; the names of those that would change are
// listed. Exit 1 when one would change or could not be read.
int checkFiles(const QStringList &files)
{
    int exitCode = ExitOk;
    for (const QString &file : files) {
        QString text;
        if (!readPageFile(file, &text)) {
            exitCode = ExitFailed;
            continue;
        }
        if (formatPageText(text) != text) {
            printLine(oneLineName(file));
            exitCode = ExitFailed;
        }
    }
    return exitCode;
}

int printFormatted(const QString &file)
{
    QString text;
    if (!readPageFile(file, &text))
        return ExitFailed;
    writeOut(formatPageText(text).toUtf8());
    return ExitOk;
}

} // namespace

int runFmt(const QStringList &arguments)
{
    CommandLine line(
        command,
        QStringLiteral("Print a page file in the canonical layout: the address at column 1, four "
                       "blanks, the values separated by ', ', a comment one blank after them, no "
                       "trailing blanks. Only the blanks, tabs and commas between tokens change; "
                       "every token, comment, line end and byte order mark stays as written, so "
                       "the page compiles to the same block with the same errors on the same "
                       "lines. A line whose tokens would not stay the same is kept as it is. No "
                       "file is written.\n"
                       "With --check, the names of the files whose layout would change are "
                       "printed, one per line: exit 1 when there is one, 0 when there is none."));
    line.addRepeatedArgument(
        QStringLiteral("FILE"),
        QStringLiteral("Page files (UTF-8); '-' for standard input. Without --check exactly one."));
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QStringLiteral("List the files whose layout would change instead of printing them."));
    line.addOption(checkOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;
    const QStringList files = line.arguments(0);
    if (!line.isSet(checkOption) && files.size() != 1) {
        return usageError(command,
                          QStringLiteral("%1 files given: format one file, or use --check to "
                                         "check several")
                              .arg(files.size()));
    }
    // Standard input can be read once: a second reader would get an empty
    // page and call it formatted.
    if (files.count(QStringLiteral("-")) > 1) {
        return usageError(command,
                          QStringLiteral("standard input ('-') can be only one of the files"));
    }
    for (const QString &file : files) {
        if (!isStdin(file) && stdoutIsFile(file))
            return fail(QStringLiteral("%1: %2: standard output is this file, which fmt reads "
                                       "(a redirection to it empties it first); write to "
                                       "another file")
                            .arg(command, file));
    }
    return line.isSet(checkOption) ? checkFiles(files) : printFormatted(files.first());
}
