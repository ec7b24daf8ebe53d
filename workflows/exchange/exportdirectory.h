// The file system work of export and import, done through open directories:
// every entry is opened relative to the directory that holds it and no
// symbolic link is ever followed, so that neither command reads, writes or
// removes anything outside the export directory, whatever links it holds.
#pragma once

#include "common/initdatexport.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace initdat {

// A file descriptor, closed when it goes.
class INITDATBLK_EXPORT Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd();
    Fd(Fd &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd &operator=(Fd &&other) noexcept;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// A name as the file system keeps it, shown as text: UTF-8 as it is, each
// byte that is not part of UTF-8 as \xHH.
INITDATBLK_EXPORT QString shownName(const QByteArray &name);
// True when the bytes of a name are UTF-8.
INITDATBLK_EXPORT bool isUtf8Name(const QByteArray &name);

enum class EntryKind { File, Directory, SymLink, Other };

struct DirEntry {
    QByteArray name;
    EntryKind kind = EntryKind::Other;
};

// The entries of an open directory, without "." and "..", each with its own
// kind (a link is a link, not what it points to). False with the reason.
[[nodiscard]] INITDATBLK_EXPORT bool listDirectory(int dirFd, QList<DirEntry> *entries,
                                                   QString *reason);

enum class OpenResult { Ok, Missing, SymLink, WrongKind, Failed };

// Opens the entry `name` of `dirFd` as a directory or as a regular file,
// never following a symbolic link and never blocking on a pipe or device.
INITDATBLK_EXPORT OpenResult openDirectoryAt(int dirFd, const QByteArray &name, Fd *fd);
INITDATBLK_EXPORT OpenResult openFileAt(int dirFd, const QByteArray &name, Fd *fd);
// The reason for a failed open, as one phrase ("no such file", ...).
INITDATBLK_EXPORT QString openFailure(OpenResult result, bool wantedDirectory);

enum class ReadResult { Ok, TooLarge, Failed };

// All bytes of an open regular file, reading no more than `limit` + 1 bytes:
// a file larger than `limit` is refused without being read whole.
INITDATBLK_EXPORT ReadResult readAtMost(int fd, qint64 limit, QByteArray *bytes);

// Writes all of `bytes` to `fd`; false with the reason.
[[nodiscard]] INITDATBLK_EXPORT bool writeAll(int fd, const QByteArray &bytes, QString *reason);

// Removes the entry `name` of `dirFd`; a directory with everything in it.
// Links are removed, never followed. False when anything stays.
INITDATBLK_EXPORT bool removeTreeAt(int dirFd, const QByteArray &name);

// The text of the last failed call (errno).
INITDATBLK_EXPORT QString systemReason();

} // namespace initdat
