// Standard streams and files of the command-line host. Everything the host
// prints or reads is UTF-8; page text passes through byte for byte.
#pragma once

#include "block/blockformat.h"
#include "block/blockreader.h"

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

// Most bytes read from one page file or symbol file: 16 MiB, sixteen times the
// page text of a full project.
constexpr qint64 maxTextInputSize = qint64(16) << 20;
// Most bytes of a block file: its header, the largest V image and the largest
// page section, compressed as badly as zlib ever does (zlib's compressBound).
constexpr qint64 maxBlockInputSize = qint64(blockformat::headerSize) + blockformat::maxVImageSize +
                                     blockformat::sectionPrefixSize + blockreader::maxSectionSize +
                                     (blockreader::maxSectionSize >> 12) +
                                     (blockreader::maxSectionSize >> 14) + 13;

// The whole content of `path`, or of standard input when `path` is empty or
// "-", read in bounded steps: more than `maxSize` bytes is refused having
// read no more than `maxSize` + 1. False with a one-line reason in `error`
// when it cannot be read or is too large.
[[nodiscard]] bool readInput(const QString &path, QByteArray *bytes, QString *error,
                             qint64 maxSize = maxTextInputSize);
// The same for a block file, bounded by maxBlockInputSize.
[[nodiscard]] bool readBlockInput(const QString &path, QByteArray *bytes, QString *error);
// True when standard input is a terminal (nobody piped anything in).
bool stdinIsTerminal();
// Decodes UTF-8 exactly: a byte order mark stays part of the text, so that
// encoding the result as UTF-8 gives back the same bytes. False for bytes
// that are not valid UTF-8.
[[nodiscard]] bool decodeUtf8(const QByteArray &bytes, QString *text);

} // namespace cli
