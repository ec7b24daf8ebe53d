// Standard streams and files of the command-line host. Everything the host
// prints or reads is UTF-8; page text passes through byte for byte.
#pragma once

#include <QByteArray>
#include <QString>

namespace cli {

// Exit codes of every command.
enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

void writeOut(const QByteArray &bytes);
// `line` and a line feed on standard output.
void printLine(const QString &line);
// "initdat: <message>" as one line on standard error; returns ExitFailed so
// that a command can `return fail(...)`.
int fail(const QString &message);
// "initdat: warning: <message>" as one line on standard error; the command
// goes on and its exit code does not change.
void warn(const QString &message);
// "initdat: <message>" as one line on standard error, for a notice that is
// neither a result nor a failure.
void notice(const QString &message);
// A usage error of `command` ("page add"): one line on standard error that
// points at the command's help; returns ExitUsage.
int usageError(const QString &command, const QString &message);

// True when standard input is a terminal (nobody piped anything in).
bool stdinIsTerminal();
} // namespace cli
