#include "cli/platform/removeoninterrupt.h"

#include <QByteArray>
#include <QFile>

#include <climits>
#include <cstring>
#include <unistd.h>

namespace cli {
namespace {

const int guardedSignals[3] = {SIGINT, SIGHUP, SIGTERM};

// The paths to remove, ready for the handler: it may only call functions that
// are safe in a signal handler, so nothing is built or allocated there.
char guardedPaths[RemoveOnInterrupt::maxPaths][PATH_MAX];
volatile sig_atomic_t guardedCount = 0;

extern "C" void removeAndDie(int signalNumber)
{
    for (int i = 0; i < guardedCount; ++i)
        ::unlink(guardedPaths[i]);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

RemoveOnInterrupt::RemoveOnInterrupt(const QStringList &paths)
{
    if (paths.size() > maxPaths)
        return;
    QList<QByteArray> native;
    for (const QString &path : paths) {
        native.append(QFile::encodeName(path));
        if (native.last().isEmpty() || native.last().size() >= PATH_MAX)
            return;
    }
    for (int i = 0; i < native.size(); ++i)
        std::memcpy(guardedPaths[i], native.at(i).constData(), size_t(native.at(i).size()) + 1);
    guardedCount = sig_atomic_t(native.size());
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removeAndDie;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : guardedSignals)
        sigaddset(&action.sa_mask, signalNumber);
    // A signal the caller ignores (a job started in the background ignores
    // SIGINT) stays ignored: it ends nothing, so nothing is to be removed.
    for (int i = 0; i < 3; ++i) {
        sigaction(guardedSignals[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN)
            sigaction(guardedSignals[i], &action, nullptr);
    }
    installed = true;
}

RemoveOnInterrupt::~RemoveOnInterrupt()
{
    if (!installed)
        return;
    for (int i = 0; i < 3; ++i)
        sigaction(guardedSignals[i], &previous[i], nullptr);
    guardedCount = 0;
}

} // namespace cli
