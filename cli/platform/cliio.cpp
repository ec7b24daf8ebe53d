/*
 * Writes the command line's output: results to stdout, messages to stderr, each write flushed at
 * once. Messages start with "initdat: " and are flattened to one line; fail() and usageError()
 * also return the exit code for the caller to return.
 */
#include "cli/platform/cliio.h"

#include <cstdio>

#include <unistd.h>

namespace cli {
namespace {

// Keeps an error message on one line even when a reason from elsewhere
// (the store, a file system error) carries a line break.
QString oneLine(QString text)
{
    // "\r\n" is replaced first so a CRLF becomes one blank, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

void writeErr(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void printLine(const QString &line)
{
    writeOut(line.toUtf8() + '\n');
}

int fail(const QString &message)
{
    writeErr(QLatin1String("initdat: ") + oneLine(message));
    return ExitFailed;
}

void warn(const QString &message)
{
    writeErr(QLatin1String("initdat: warning: ") + oneLine(message));
}

void notice(const QString &message)
{
    writeErr(QLatin1String("initdat: ") + oneLine(message));
}

bool stdinIsTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}

int usageError(const QString &command, const QString &message)
{
    writeErr(
        QStringLiteral("initdat: %1: %2 (see 'initdat %1 --help')").arg(command, oneLine(message)));
    return ExitUsage;
}

} // namespace cli
