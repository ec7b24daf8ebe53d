// Removing a file that a command is still building when the command is
// interrupted (Ctrl-C), hung up or terminated, so that an interrupted import
// leaves no half-built project beside the real one.
#pragma once

#include <QString>

#include <csignal>

namespace cli {

// While it lives, SIGINT, SIGHUP and SIGTERM first remove the project file
// `path` and the journal files SQLite keeps beside it ("-journal", "-wal",
// "-shm"), then end the process by the signal as it would have ended without
// the guard. One guard at a time; a path too long to keep is not guarded.
class RemoveOnInterrupt
{
public:
    explicit RemoveOnInterrupt(const QString &path);
    ~RemoveOnInterrupt();
    RemoveOnInterrupt(const RemoveOnInterrupt &) = delete;
    RemoveOnInterrupt &operator=(const RemoveOnInterrupt &) = delete;

private:
    struct sigaction previous[3];
    bool installed = false;
};

} // namespace cli
