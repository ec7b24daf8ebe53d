/*
 * Wraps the POSIX calls that export and import use. Fd owns a descriptor and closes it. Entries
 * are listed, opened, read, written and removed relative to an open directory descriptor, and
 * names are shown as UTF-8 or as escaped bytes. Failures come back as an OpenResult or ReadResult,
 * or as false with a reason. systemReason turns errno into that reason, so it must run before
 * another call can change errno.
 */
#include "workflows/exchange/exportdirectory.h"

#include "workflows/io/boundedread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace initdat {

Fd::~Fd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The descriptor held so far is closed first. The self-move check keeps it from closing the one it
// is about to take.
Fd &Fd::operator=(Fd &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool isUtf8Name(const QByteArray &name)
{
    QString text;
    return decodeUtf8(name, &text);
}

QString shownName(const QByteArray &name)
{
    QString text;
    if (decodeUtf8(name, &text))
        return text;
    // Byte by byte: ASCII as it is, everything else as \xHH, so that the
    // name shown tells the bytes apart.
    QString shown;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Printable ASCII stays as it is; control bytes and bytes from 0x80 up become two
        // lowercase hex digits, so 0xE9 shows as \xe9.
        if (u >= 0x20 && u < 0x7F)
            shown += QLatin1Char(c);
        else
            shown += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return shown;
}

namespace {

EntryKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Directory;
    if (S_ISLNK(mode))
        return EntryKind::SymLink;
    return EntryKind::Other;
}

OpenResult classifyOpenError(int dirFd, const QByteArray &name)
{
    // errno is saved first because fstatat may change it. It is put back before Failed so that
    // openFailure reports the open's own error.
    const int error = errno;
    if (error == ENOENT)
        return OpenResult::Missing;
    struct stat st {
    };
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // O_NOFOLLOW makes opening a link fail, so a link found here is the cause. For anything
        // else, ENOTDIR or ELOOP means the entry is not the kind that was asked for.
        if (S_ISLNK(st.st_mode))
            return OpenResult::SymLink;
        if (error == ENOTDIR || error == ELOOP)
            return OpenResult::WrongKind;
    }
    errno = error;
    return OpenResult::Failed;
}

} // namespace

bool listDirectory(int dirFd, QList<DirEntry> *entries, QString *reason)
{
    // fdopendir takes the descriptor over: it gets one of its own.
    const int own = ::dup(dirFd);
    // closedir then closes only the copy, and dirFd stays open for the fstatat calls and for the
    // caller.
    DIR *dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        *reason = systemReason();
        if (own >= 0)
            ::close(own);
        return false;
    }
    ::rewinddir(dir);
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {
        };
        DirEntry found{name, EntryKind::Other};
        // Not following links, fstatat gives the entry's own kind. A failure other than ENOENT
        // leaves the kind as Other.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            found.kind = kindOf(st.st_mode);
        else if (errno == ENOENT)
            continue; // removed meanwhile
        entries->append(found);
        errno = 0;
    }
    const bool ok = errno == 0;
    if (!ok)
        *reason = systemReason();
    ::closedir(dir);
    // The whole list, including anything it held before, is sorted by name bytes, even after a
    // failed read. The order therefore does not depend on the file system.
    std::sort(entries->begin(), entries->end(),
              [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    return ok;
}

OpenResult openDirectoryAt(int dirFd, const QByteArray &name, Fd *fd)
{
    // O_NOFOLLOW refuses a link as the last component and O_DIRECTORY refuses anything but a
    // directory; fd is set only on success.
    const int opened =
        ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0)
        return classifyOpenError(dirFd, name);
    *fd = Fd(opened);
    return OpenResult::Ok;
}

OpenResult openFileAt(int dirFd, const QByteArray &name, Fd *fd)
{
    // O_NONBLOCK: opening a named pipe must not wait for a writer.
    const int opened =
        ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0)
        return classifyOpenError(dirFd, name);
    // file owns the descriptor from here, so each early return below closes it.
    Fd file(opened);
    struct stat st {
    };
    // fstat checks what was opened rather than the name, so a directory, pipe or device opened
    // here is refused as WrongKind.
    if (::fstat(opened, &st) != 0)
        return OpenResult::Failed;
    if (!S_ISREG(st.st_mode))
        return OpenResult::WrongKind;
    *fd = std::move(file);
    return OpenResult::Ok;
}

QString openFailure(OpenResult result, bool wantedDirectory)
{
    switch (result) {
    case OpenResult::Missing:
        return wantedDirectory ? QStringLiteral("no such directory")
                               : QStringLiteral("no such file");
    case OpenResult::SymLink:
        return QStringLiteral("a symbolic link (an export holds plain files only)");
    case OpenResult::WrongKind:
        return wantedDirectory ? QStringLiteral("not a directory")
                               : QStringLiteral("not a regular file");
    case OpenResult::Ok:
    case OpenResult::Failed:
        break;
    }
    // Ok and Failed fall back to errno, so this must run while errno still holds the failure.
    return systemReason();
}

ReadResult readAtMost(int fd, qint64 limit, QByteArray *bytes)
{
    struct stat st {
    };
    if (::fstat(fd, &st) != 0)
        return ReadResult::Failed;
    // A regular file tells its size: one that is too large is not read.
    if (st.st_size > limit)
        return ReadResult::TooLarge;
    const qint64 step = qint64(64) * 1024;
    QByteArray data;
    for (;;) {
        const qint64 before = data.size();
        // The reads never ask for more than brings the total to limit + 1. Example with limit 100:
        // the first read asks for 101. A 100-byte file then reads 0 and is Ok. A 101-byte file
        // leaves nothing to ask for and is TooLarge.
        const qint64 wanted = std::min(step, limit + 1 - before);
        if (wanted <= 0)
            return ReadResult::TooLarge; // it grew while being read
        data.resize(int(before + wanted));
        const ssize_t got = ::read(fd, data.data() + before, size_t(wanted));
        if (got < 0 && errno == EINTR) {
            data.resize(int(before));
            continue;
        }
        if (got < 0)
            return ReadResult::Failed;
        data.resize(int(before + got));
        if (got == 0)
            break;
    }
    *bytes = data;
    return ReadResult::Ok;
}

bool writeAll(int fd, const QByteArray &bytes, QString *reason)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported instead of retried, so the loop cannot spin.
        if (written <= 0) {
            *reason = written < 0 ? systemReason() : QStringLiteral("nothing written");
            return false;
        }
        done += written;
    }
    return true;
}

bool removeTreeAt(int dirFd, const QByteArray &name)
{
    // Without AT_REMOVEDIR, unlinkat removes a file or a link itself, and an entry already gone
    // counts as removed. Anything else is treated as a directory to empty.
    if (::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT)
        return true;
    Fd dir;
    if (openDirectoryAt(dirFd, name, &dir) != OpenResult::Ok)
        return false;
    QList<DirEntry> entries;
    QString reason;
    if (!listDirectory(dir.get(), &entries, &reason))
        return false;
    bool ok = true;
    for (const DirEntry &entry : entries)
        ok = removeTreeAt(dir.get(), entry.name) && ok;
    return (::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
}

} // namespace initdat
