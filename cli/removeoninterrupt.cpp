#include "cli/removeoninterrupt.h"

#include <QByteArray>
#include <QFile>

#include <climits>
#include <cstring>
#include <unistd.h>

namespace cli {
namespace {

const int guardedSignals[3] = {SIGINT, SIGHUP, SIGTERM};
const char *const suffixes[4] = {"", "-journal", "-wal", "-shm"};

// The paths to remove, ready for the handler: it may only call functions that
// are safe in a signal handler, so nothing is built or allocated there.
char guardedPaths[4][PATH_MAX + 16];
volatile sig_atomic_t armed = 0;

extern "C" void removeAndDie(int signalNumber)
{
    if (armed) {
        for (const char *path : guardedPaths)
            ::unlink(path);
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

RemoveOnInterrupt::RemoveOnInterrupt(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.size() >= PATH_MAX)
        return;
    for (int i = 0; i < 4; ++i) {
        std::memcpy(guardedPaths[i], native.constData(), size_t(native.size()));
        std::strcpy(guardedPaths[i] + native.size(), suffixes[i]);
    }
    armed = 1;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removeAndDie;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : guardedSignals)
        sigaddset(&action.sa_mask, signalNumber);
    for (int i = 0; i < 3; ++i)
        sigaction(guardedSignals[i], &action, &previous[i]);
    installed = true;
}

RemoveOnInterrupt::~RemoveOnInterrupt()
{
    if (!installed)
        return;
    for (int i = 0; i < 3; ++i)
        sigaction(guardedSignals[i], &previous[i], nullptr);
    armed = 0;
}

} // namespace cli
