// Removing the files that a command is still building when the command is
// interrupted (Ctrl-C), hung up or terminated, so that an interrupted import
// leaves no half-built project beside the real one.
#pragma once

#include <QStringList>

#include <csignal>

namespace cli {

// While it lives, SIGINT, SIGHUP and SIGTERM first remove the files `paths`,
// then end the process by the signal as it would have ended without the
// guard; a signal that the process ignores stays ignored. One guard at a time; it keeps at most
// `maxPaths` paths, and none when a path is too long to keep.
class RemoveOnInterrupt
{
public:
    static constexpr int maxPaths = 8;

    explicit RemoveOnInterrupt(const QStringList &paths);
    ~RemoveOnInterrupt();
    RemoveOnInterrupt(const RemoveOnInterrupt &) = delete;
    RemoveOnInterrupt &operator=(const RemoveOnInterrupt &) = delete;

private:
    struct sigaction previous[3];
    bool installed = false;
};

} // namespace cli
