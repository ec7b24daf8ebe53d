#include "cli/commands/pagetextinput.h"

#include "cli/platform/cliio.h"
#include "workflows/io/boundedread.h"

using namespace initdat;

namespace cli {

void addProjectArgument(CommandLine &line)
{
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
}

bool readPageText(const QString &file, QString *text)
{
    QByteArray bytes;
    QString error;
    const bool fromStdin = file.isEmpty() || file == QLatin1String("-");
    // Without a file and without a pipe the command would wait in silence.
    if (fromStdin && stdinIsTerminal())
        notice(QStringLiteral("reading the page text from standard input until end of file "
                              "(Ctrl-D)"));
    if (!readInput(file, &bytes, &error)) {
        fail(error);
        return false;
    }
    if (!decodeUtf8(bytes, text)) {
        const QString source = fromStdin ? QStringLiteral("standard input") : file;
        fail(QStringLiteral("%1: page text is not valid UTF-8").arg(source));
        return false;
    }
    // A leading byte order mark marks the encoding and is no part of the
    // text: the library drops it when it reads a page, so storing it would
    // keep bytes that neither a compile nor 'page get' ever shows. 'import'
    // drops it from a page file the same way, and both say so.
    if (text->startsWith(QChar(0xFEFF))) {
        text->remove(0, 1);
        warn(QStringLiteral("%1: the leading byte order mark is dropped (it marks the encoding "
                            "and is no part of the page text)")
                 .arg(fromStdin ? QStringLiteral("standard input") : file));
    }
    return true;
}

} // namespace cli
