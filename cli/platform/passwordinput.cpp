#include "cli/platform/passwordinput.h"

#include "cli/platform/cliio.h"
#include "workflows/io/boundedread.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

using namespace initdat;

namespace cli {
namespace {

// Longer lines are refused rather than read without end.
constexpr int maxLineBytes = 4096;

// The terminal settings to put back if the user interrupts the prompt, so
// that an interrupted password prompt never leaves the terminal silent.
struct termios savedTerminal;
volatile sig_atomic_t echoDisabled = 0;

extern "C" void restoreTerminalAndDie(int signalNumber)
{
    if (echoDisabled)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

class EchoOff
{
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
            return;
        struct termios silent = savedTerminal;
        silent.c_lflag &= ~tcflag_t(ECHO);
        // Marked before the change: an interrupt that arrives the moment the
        // echo goes off must find the mark set, or it would leave the
        // terminal silent. Putting back the saved settings is harmless when
        // the change did not happen.
        echoDisabled = 1;
        std::signal(SIGINT, restoreTerminalAndDie);
        std::signal(SIGTERM, restoreTerminalAndDie);
        std::signal(SIGHUP, restoreTerminalAndDie);
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent) != 0)
            echoDisabled = 0;
    }
    ~EchoOff()
    {
        if (echoDisabled)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
        echoDisabled = 0;
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;
};

enum class LineRead { Ok, Failed, TooLong };

// Reads byte by byte so that nothing behind the line is consumed.
LineRead readRawLine(QByteArray *line, bool *sawAnything)
{
    *sawAnything = false;
    char c = 0;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0)
            return LineRead::Failed;
        if (n == 0)
            return LineRead::Ok;
        *sawAnything = true;
        if (c == '\n')
            return LineRead::Ok;
        if (line->size() >= maxLineBytes)
            return LineRead::TooLong;
        line->append(c);
    }
}

} // namespace

bool readSecretLine(const QString &prompt, QString *line, QString *error)
{
    QByteArray raw;
    bool sawAnything = false;
    LineRead result = LineRead::Failed;
    if (stdinIsTerminal()) {
        const QByteArray promptBytes = prompt.toUtf8();
        std::fwrite(promptBytes.constData(), 1, size_t(promptBytes.size()), stderr);
        std::fflush(stderr);
        {
            EchoOff echoOff;
            result = readRawLine(&raw, &sawAnything);
        }
        // The user's Enter was not echoed either.
        std::fputc('\n', stderr);
    } else {
        result = readRawLine(&raw, &sawAnything);
    }
    if (result == LineRead::TooLong) {
        *error = QStringLiteral("the password line on standard input is longer than %1 bytes")
                     .arg(maxLineBytes);
        return false;
    }
    if (result == LineRead::Failed) {
        *error = QStringLiteral("cannot read the password from standard input: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!sawAnything) {
        *error = QStringLiteral("no password on standard input");
        return false;
    }
    if (raw.endsWith('\r'))
        raw.chop(1);
    if (!decodeUtf8(raw, line)) {
        *error = QStringLiteral("the password is not valid UTF-8");
        return false;
    }
    return true;
}

} // namespace cli
