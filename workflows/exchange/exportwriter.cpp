#include "workflows/exchange/exportwriter.h"

#include "workflows/exchange/exportdirectory.h"
#include "workflows/exchange/exportedproject.h"
#include "workflows/exchange/pagefilename.h"
#include "workflows/io/samefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace initdat {
namespace {

const QByteArray gitName(".git");
const QByteArray stagingMark(".initdat-export-");
constexpr int stagingSuffixLength = 6;

// The sibling names an export of `base` builds in: ".BASE.initdat-export-"
// and 6 letters or digits.
QByteArray stagingPrefix(const QByteArray &base)
{
    return '.' + base + stagingMark;
}

bool isStagingName(const QByteArray &name, const QByteArray &base)
{
    const QByteArray prefix = stagingPrefix(base);
    return name.size() == prefix.size() + stagingSuffixLength && name.startsWith(prefix);
}

// The directory an export replaces, opened and locked.
struct Target {
    QString directory; // as the user named it
    QByteArray base;   // its name in its parent
    Fd parent;
    Fd dir;
    bool created = false; // made by this export: removed again on failure
};

// The names at the top of an export, and the pages directory.
QSet<QByteArray> topNames()
{
    return {manifestFileName().toUtf8(), symbolsFileName().toUtf8(),
            gitAttributesFileName().toUtf8(), pagesDirectoryName().toUtf8()};
}

bool sameInode(int fd, int parentFd, const QByteArray &name)
{
    struct stat opened {
    };
    struct stat named {
    };
    return ::fstat(fd, &opened) == 0 &&
           ::fstatat(parentFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens the directory without following a link, creating it when missing,
// and locks it. An export that exchanged the directory meanwhile leaves the
// locked one no longer in place: then the one in place is taken.
bool openTarget(Target *target, QString *error)
{
    const QString absolute = QDir::cleanPath(QFileInfo(target->directory).absoluteFilePath());
    const QFileInfo info(absolute);
    target->base = QFile::encodeName(info.fileName());
    if (target->base.isEmpty() || !QDir().mkpath(info.path())) {
        *error = QStringLiteral("%1: cannot create the directory").arg(target->directory);
        return false;
    }
    target->parent =
        Fd(::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target->parent.isOpen()) {
        *error = QStringLiteral("%1: %2").arg(info.path(), systemReason());
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::mkdirat(target->parent.get(), target->base.constData(), 0777) == 0)
            target->created = true;
        Fd dir;
        const OpenResult opened = openDirectoryAt(target->parent.get(), target->base, &dir);
        if (opened == OpenResult::Missing)
            continue;
        if (opened == OpenResult::SymLink) {
            *error = QStringLiteral("%1: a symbolic link; export replaces the directory it "
                                    "writes, so give the directory itself")
                         .arg(target->directory);
            return false;
        }
        if (opened == OpenResult::WrongKind) {
            *error = QStringLiteral("%1: not a directory (export writes a directory of files)")
                         .arg(target->directory);
            return false;
        }
        if (opened != OpenResult::Ok) {
            *error = QStringLiteral("%1: %2").arg(target->directory, systemReason());
            return false;
        }
        if (::flock(dir.get(), LOCK_EX | LOCK_NB) != 0) {
            *error =
                errno == EWOULDBLOCK
                    ? QStringLiteral("%1: another export into this directory is running; "
                                     "try again when it has ended")
                          .arg(target->directory)
                    : QStringLiteral("%1: cannot lock: %2").arg(target->directory, systemReason());
            return false;
        }
        if (sameInode(dir.get(), target->parent.get(), target->base)) {
            target->dir = std::move(dir);
            return true;
        }
    }
    *error = QStringLiteral("%1: the directory keeps changing; is another export running?")
                 .arg(target->directory);
    return false;
}

// The first line of an export's manifest marks a directory that an export
// may replace.
bool holdsManifest(int dirFd)
{
    Fd file;
    if (openFileAt(dirFd, manifestFileName().toUtf8(), &file) != OpenResult::Ok)
        return false;
    char head[64];
    const ssize_t got = ::read(file.get(), head, sizeof head);
    if (got <= 0)
        return false;
    QByteArray line(head, int(got));
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    return line.trimmed().startsWith("initdat-export");
}

bool refuse(QString *error, const QString &message)
{
    *error = message;
    return false;
}

QString linkRefusal(const QString &path)
{
    return QStringLiteral("%1: a symbolic link; an export holds plain files only (remove the "
                          "link)")
        .arg(path);
}

// Every entry of the pages directory must be a page file that an export
// wrote. Replacing the export removes the files of removed pages; anything
// else there (a note, an editor's swap file) is not ours to remove.
bool checkPages(const Target &target, const QString &projectPath, QString *error)
{
    const QString pagesPath = QDir(target.directory).filePath(pagesDirectoryName());
    Fd pages;
    const OpenResult opened =
        openDirectoryAt(target.dir.get(), pagesDirectoryName().toUtf8(), &pages);
    if (opened == OpenResult::Missing)
        return true;
    if (opened == OpenResult::SymLink)
        return refuse(error, linkRefusal(pagesPath));
    if (opened != OpenResult::Ok)
        return refuse(error, QStringLiteral("%1: %2").arg(pagesPath, openFailure(opened, true)));
    QList<DirEntry> entries;
    QString reason;
    if (!listDirectory(pages.get(), &entries, &reason))
        return refuse(error, QStringLiteral("%1: cannot read: %2").arg(pagesPath, reason));
    for (const DirEntry &entry : entries) {
        const QString shown = shownName(entry.name);
        const QString path = QDir(pagesPath).filePath(shown);
        if (entry.kind == EntryKind::SymLink)
            return refuse(error, linkRefusal(path));
        if (entry.kind != EntryKind::File || !isUtf8Name(entry.name) || !isPageFileName(shown)) {
            return refuse(error, QStringLiteral("%1 holds '%2', which is no part of an export")
                                     .arg(pagesPath, shown));
        }
        if (isSameFile(projectPath, path))
            return refuse(error, QStringLiteral("%1: is the project being exported; export does "
                                                "not replace a file it reads")
                                     .arg(path));
    }
    return true;
}

// An export goes only into a directory that is empty or holds an earlier
// export (a repository's .git beside it is left alone).
bool checkTarget(const Target &target, const QString &projectPath, QString *error)
{
    const QDir dir(target.directory);
    QList<DirEntry> entries;
    QString reason;
    if (!listDirectory(target.dir.get(), &entries, &reason))
        return refuse(error, QStringLiteral("%1: cannot read: %2").arg(dir.path(), reason));
    const QSet<QByteArray> ours = topNames();
    bool any = false;
    for (const DirEntry &entry : entries) {
        if (entry.name == gitName)
            continue;
        any = true;
        const QString shown = shownName(entry.name);
        if (!ours.contains(entry.name)) {
            return refuse(error, QStringLiteral("%1 holds '%2', which is no part of an export; "
                                                "export into an empty directory or an earlier "
                                                "export")
                                     .arg(dir.path(), shown));
        }
        if (entry.kind == EntryKind::SymLink)
            return refuse(error, linkRefusal(dir.filePath(shown)));
        if (isSameFile(projectPath, dir.filePath(shown)))
            return refuse(error, QStringLiteral("%1: is the project being exported; export does "
                                                "not replace a file it reads")
                                     .arg(dir.filePath(shown)));
    }
    if (any && !holdsManifest(target.dir.get())) {
        return refuse(error, QStringLiteral("%1 does not hold an earlier export; "
                                            "export into an empty directory or an earlier export")
                                 .arg(dir.path()));
    }
    return checkPages(target, projectPath, error);
}

// Removes from an export directory that is no longer in place what an
// export wrote there; anything else stays, and with it the directory.
bool removeOldExport(int parentFd, const QByteArray &name)
{
    Fd dir;
    if (openDirectoryAt(parentFd, name, &dir) != OpenResult::Ok)
        return false;
    Fd pages;
    const QByteArray pagesName = pagesDirectoryName().toUtf8();
    if (openDirectoryAt(dir.get(), pagesName, &pages) == OpenResult::Ok) {
        QList<DirEntry> entries;
        QString reason;
        if (listDirectory(pages.get(), &entries, &reason)) {
            for (const DirEntry &entry : entries) {
                if (entry.kind == EntryKind::File && isPageFileName(shownName(entry.name)))
                    ::unlinkat(pages.get(), entry.name.constData(), 0);
            }
        }
        ::unlinkat(dir.get(), pagesName.constData(), AT_REMOVEDIR);
    }
    for (const QByteArray &top : topNames()) {
        if (top != pagesName)
            ::unlinkat(dir.get(), top.constData(), 0);
    }
    return ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0;
}

// What an export that was killed left beside the directory: its staging
// directory, maybe with the repository's .git that it was about to move.
// Called under the lock, so no other export is building there.
void recoverStaging(const Target &target)
{
    QList<DirEntry> entries;
    QString reason;
    if (!listDirectory(target.parent.get(), &entries, &reason))
        return;
    for (const DirEntry &entry : entries) {
        if (entry.kind != EntryKind::Directory || !isStagingName(entry.name, target.base))
            continue;
        Fd stale;
        if (openDirectoryAt(target.parent.get(), entry.name, &stale) != OpenResult::Ok)
            continue;
        struct stat git {
        };
        if (::fstatat(target.dir.get(), gitName.constData(), &git, AT_SYMLINK_NOFOLLOW) != 0)
            ::renameat(stale.get(), gitName.constData(), target.dir.get(), gitName.constData());
        removeOldExport(target.parent.get(), entry.name);
    }
}

// SIGINT, SIGHUP and SIGTERM wait while the export builds and exchanges its
// directory: the export checks for them between files, removes what it
// built and then lets the signal end the process. A signal the process
// ignores stays ignored.
class HeldSignals
{
public:
    HeldSignals()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signalNumber : {SIGINT, SIGHUP, SIGTERM})
            sigaddset(&held, signalNumber);
        sigprocmask(SIG_BLOCK, &held, &m_previous);
    }
    ~HeldSignals() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
    HeldSignals(const HeldSignals &) = delete;
    HeldSignals &operator=(const HeldSignals &) = delete;

    static bool anyPending()
    {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGHUP) == 1 ||
               sigismember(&pending, SIGTERM) == 1;
    }

private:
    sigset_t m_previous;
};

// The new export, built beside the directory it replaces.
class Staging
{
public:
    explicit Staging(const Target &target) : m_target(target) {}
    ~Staging()
    {
        if (!m_name.isEmpty())
            removeOldExport(m_target.parent.get(), m_name);
    }
    Staging(const Staging &) = delete;
    Staging &operator=(const Staging &) = delete;

    bool create(QString *error);
    bool write(const QList<ExportedFile> &files, QString *error);
    bool sync(QString *error);
    bool exchange(QString *error);

private:
    bool writeFile(const ExportedFile &file, QString *error);
    bool subdirectories(const QByteArray &name, int *stagingFd, int *oldFd, QString *error);
    QString shown(const QString &relative) const
    {
        return QDir(m_target.directory).filePath(relative);
    }

    const Target &m_target;
    QByteArray m_name; // in the parent; empty once it is no longer ours to remove
    // Opened before any file of the export is written: a write-back error
    // of those files is reported by syncfs() on it.
    Fd m_dir;
    Fd m_pages;
    Fd m_oldPages;
};

bool Staging::create(QString *error)
{
    struct stat old {
    };
    ::fstat(m_target.dir.get(), &old);
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    for (int attempt = 0; attempt < 100 && m_name.isEmpty(); ++attempt) {
        QByteArray name = stagingPrefix(m_target.base);
        for (int i = 0; i < stagingSuffixLength; ++i)
            name += letters.at(int(QRandomGenerator::global()->bounded(letters.size()))).toLatin1();
        if (::mkdirat(m_target.parent.get(), name.constData(), 0700) == 0)
            m_name = name;
        else if (errno != EEXIST)
            break;
    }
    if (m_name.isEmpty() ||
        openDirectoryAt(m_target.parent.get(), m_name, &m_dir) != OpenResult::Ok)
        return refuse(error, QStringLiteral("%1: cannot create a directory beside it: %2")
                                 .arg(m_target.directory, systemReason()));
    // The new directory keeps the permissions of the one it replaces.
    ::fchmod(m_dir.get(), old.st_mode & 07777);
    return true;
}

// The directory `name` of the new export, and the same one of the old, if
// any (only "pages" is used).
bool Staging::subdirectories(const QByteArray &name, int *stagingFd, int *oldFd, QString *error)
{
    if (!m_pages.isOpen()) {
        if (::mkdirat(m_dir.get(), name.constData(), 0777) != 0 ||
            openDirectoryAt(m_dir.get(), name, &m_pages) != OpenResult::Ok)
            return refuse(error, QStringLiteral("%1: cannot create the directory: %2")
                                     .arg(shown(QString::fromUtf8(name)), systemReason()));
        openDirectoryAt(m_target.dir.get(), name, &m_oldPages);
    }
    *stagingFd = m_pages.get();
    *oldFd = m_oldPages.isOpen() ? m_oldPages.get() : -1;
    return true;
}

// A file that the old export holds with these very bytes, and no other name
// shares, is linked into the new one rather than written again: it is
// already durable, and its time stamps stay.
bool linkUnchanged(int oldFd, int newFd, const QByteArray &name, const QByteArray &bytes)
{
    Fd old;
    if (oldFd < 0 || openFileAt(oldFd, name, &old) != OpenResult::Ok)
        return false;
    struct stat st {
    };
    QByteArray current;
    if (::fstat(old.get(), &st) != 0 || st.st_nlink != 1 || st.st_size != bytes.size() ||
        readAtMost(old.get(), bytes.size(), &current) != ReadResult::Ok || current != bytes)
        return false;
    return ::linkat(oldFd, name.constData(), newFd, name.constData(), 0) == 0;
}

bool Staging::writeFile(const ExportedFile &file, QString *error)
{
    const int slash = file.path.indexOf(QLatin1Char('/'));
    const QByteArray name = file.path.mid(slash + 1).toUtf8();
    int stagingFd = m_dir.get();
    int oldFd = m_target.dir.get();
    if (slash >= 0 && !subdirectories(file.path.left(slash).toUtf8(), &stagingFd, &oldFd, error))
        return false;
    if (linkUnchanged(oldFd, stagingFd, name, file.bytes))
        return true;
    Fd out(::openat(stagingFd, name.constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    QString reason = out.isOpen() ? QString() : systemReason();
    if (!out.isOpen() || !writeAll(out.get(), file.bytes, &reason))
        return refuse(error, QStringLiteral("%1: cannot write: %2").arg(shown(file.path), reason));
    return true;
}

bool Staging::write(const QList<ExportedFile> &files, QString *error)
{
    for (const ExportedFile &file : files) {
        if (HeldSignals::anyPending())
            return refuse(error, QStringLiteral("stopped"));
        if (!writeFile(file, error))
            return false;
    }
    // An export of no pages still has its pages directory.
    int stagingFd = -1;
    int oldFd = -1;
    return subdirectories(pagesDirectoryName().toUtf8(), &stagingFd, &oldFd, error);
}

// All files written first, then made durable with the directories that
// name them in one sync of their file system. A sync per file costs a
// journal commit and a cache flush of the disk each (an export of 128 pages
// took ten times longer); one syncfs() costs one, and reports a failed
// write-back of any of the files, as it happened after m_dir was opened.
bool Staging::sync(QString *error)
{
    if (::syncfs(m_dir.get()) != 0)
        return refuse(error, QStringLiteral("%1: cannot save the export: %2")
                                 .arg(m_target.directory, systemReason()));
    return true;
}

// The one step that puts the new export in place: the repository's .git
// moves over, then the two directories change places. Where the file system
// cannot exchange, the old one is moved aside first.
bool Staging::exchange(QString *error)
{
    if (HeldSignals::anyPending())
        return refuse(error, QStringLiteral("stopped"));
    const int parent = m_target.parent.get();
    const bool movedGit =
        ::renameat(m_target.dir.get(), gitName.constData(), m_dir.get(), gitName.constData()) == 0;
    if (!movedGit && errno != ENOENT)
        return refuse(error, QStringLiteral("%1: cannot keep .git in place: %2")
                                 .arg(m_target.directory, systemReason()));
    int done =
        ::renameat2(parent, m_name.constData(), parent, m_target.base.constData(), RENAME_EXCHANGE);
    if (done != 0 && (errno == EINVAL || errno == ENOSYS)) {
        const QByteArray aside = m_name + ".old";
        done = ::renameat(parent, m_target.base.constData(), parent, aside.constData());
        if (done == 0 &&
            ::renameat(parent, m_name.constData(), parent, m_target.base.constData()) != 0) {
            ::renameat(parent, aside.constData(), parent, m_target.base.constData());
            done = -1;
        }
        if (done == 0)
            ::renameat(parent, aside.constData(), parent, m_name.constData());
    }
    if (done != 0) {
        const QString reason = systemReason();
        if (movedGit)
            ::renameat(m_dir.get(), gitName.constData(), m_target.dir.get(), gitName.constData());
        return refuse(error, QStringLiteral("%1: cannot put the export in place: %2")
                                 .arg(m_target.directory, reason));
    }
    // The staging name now holds the old export, removed by the destructor.
    // The exchange and the move of .git changed the parent and both
    // directories, all on one file system: one sync makes them durable.
    if (::syncfs(parent) != 0)
        return refuse(error, QStringLiteral("%1: cannot save the export: %2")
                                 .arg(m_target.directory, systemReason()));
    return true;
}

} // namespace

bool writeExportDirectory(const QString &directory, const QList<ExportedFile> &files,
                          const QString &projectPath, QString *error)
{
    Target target;
    target.directory = directory;
    if (!openTarget(&target, error))
        return false;
    bool written = false;
    {
        const HeldSignals held;
        recoverStaging(target);
        if (checkTarget(target, projectPath, error)) {
            Staging staging(target);
            written = staging.create(error) && staging.write(files, error) && staging.sync(error) &&
                      staging.exchange(error);
        }
        if (!written && target.created)
            ::unlinkat(target.parent.get(), target.base.constData(), AT_REMOVEDIR);
    }
    return written;
}

} // namespace initdat
