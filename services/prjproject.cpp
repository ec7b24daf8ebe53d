// The project store operations on data pages and the project itself.
#include "prjproject.h"

#include "prjstoredb.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using prjstore::Db;
using prjstore::Statement;

namespace {

using prjstore::childWord;

QString noSuchChild(PrjObject kind, const QString &name)
{
    return QStringLiteral("there is no %1 named \"%2\"").arg(childWord(kind), name);
}

// Steps a write statement once. Any result other than SQLITE_DONE sets the error text and fails
// the enclosing write.
bool stepDone(Db &db, Statement &stmt)
{
    const int rc = stmt.step();
    if (rc == SQLITE_DONE)
        return true;
    prjstore::setSqlError(db, rc, QStringLiteral("cannot write project"));
    return false;
}

// Row id of the named child; 0 when missing, -1 on a read error.
qint64 childId(Db &db, PrjObject kind, const QString &name)
{
    Statement find(db, "SELECT id FROM objects WHERE kind = ?1 AND name = ?2");
    if (!find.isValid())
        return -1;
    find.bind(1, qint64(kind)).bind(2, name);
    const int rc = find.step();
    if (rc == SQLITE_ROW)
        return find.intColumn(0);
    if (rc == SQLITE_DONE)
        return 0;
    prjstore::setSqlError(db, rc, QStringLiteral("cannot read project"));
    return -1;
}

// The id of a child that must exist; 0 (error text set) when it does not or
// cannot be read.
qint64 existingChildId(Db &db, PrjObject kind, const QString &name)
{
    const qint64 id = childId(db, kind, name);
    if (id == 0)
        prjstore::setError(noSuchChild(kind, name));
    // A read error (-1) keeps the SQL error text that childId set, and only a true miss (0) sets
    // the no-such-child text. Both give 0, so callers test one value.
    return id > 0 ? id : 0;
}

bool touchIfPages(Db &db, PrjObject kind)
{
    // Only changes to data pages move the pages stamp; for any other kind this is true without a
    // write.
    return kind != PrjInitDataPages || prjstore::touchPages(db);
}

// Where createPrjProject builds a new project before it links it into place.
QString buildingPath(const QString &projectPath)
{
    // The pid keeps two processes that create the same project from sharing a build file; for
    // example, proj.db from pid 42 is built in proj.db.creating-42.
    return QStringLiteral("%1.creating-%2").arg(projectPath).arg(qint64(::getpid()));
}

} // namespace

QStringList getPrjObjectChildren(const QString &projectPath, PrjObject kind)
{
    QStringList names;
    // On a read failure names stays empty and the result of withProject is dropped, so a caller
    // tells an empty kind from a failed read only through prjLastError.
    prjstore::withProject(projectPath, [&](Db &db) {
        Statement list(db, "SELECT name FROM objects WHERE kind = ?1 ORDER BY position");
        if (!list.isValid())
            return false;
        list.bind(1, qint64(kind));
        int rc;
        while ((rc = list.step()) == SQLITE_ROW)
            names.append(list.textColumn(0));
        if (rc == SQLITE_DONE)
            return true;
        // A half-read list would look like a project with fewer pages.
        names.clear();
        prjstore::setSqlError(db, rc, QStringLiteral("cannot read project"));
        return false;
    });
    return names;
}

bool getPrjObjectChildContent(const QString &projectPath, PrjObject kind, const QString &name,
                              QByteArray &content)
{
    return prjstore::withProject(projectPath, [&](Db &db) {
        Statement read(db, "SELECT content FROM objects WHERE kind = ?1 AND name = ?2");
        if (!read.isValid())
            return false;
        read.bind(1, qint64(kind)).bind(2, name);
        const int rc = read.step();
        if (rc == SQLITE_ROW) {
            content = read.blobColumn(0);
            return true;
        }
        // No row on the first step means the child is missing, which is reported by name rather
        // than as an SQL fault.
        if (rc == SQLITE_DONE)
            prjstore::setError(noSuchChild(kind, name));
        else
            prjstore::setSqlError(db, rc, QStringLiteral("cannot read project"));
        return false;
    });
}

bool savePrjObjectChildContent(const QString &projectPath, PrjObject kind, const QString &name,
                               const QByteArray &content)
{
    return prjstore::write(projectPath, [&](Db &db) {
        // The id is looked up first so that a missing child gets a named error instead of an
        // UPDATE that changes nothing.
        const qint64 id = existingChildId(db, kind, name);
        if (id == 0)
            return false;
        Statement save(db, "UPDATE objects SET content = ?1 WHERE id = ?2");
        if (!save.isValid())
            return false;
        save.bind(1, content).bind(2, id);
        return stepDone(db, save) && touchIfPages(db, kind);
    });
}

bool insertPrjObjectChild(const QString &projectPath, PrjObject kind, const QString &name)
{
    return prjstore::write(projectPath, [&](Db &db) {
        if (name.isEmpty()) {
            prjstore::setError(QStringLiteral("a %1 needs a name").arg(childWord(kind)));
            return false;
        }
        // Checked before the insert so that a duplicate gets a readable message. A value of -1
        // means the read failed and its SQL error is already set.
        const qint64 id = childId(db, kind, name);
        if (id < 0)
            return false;
        if (id > 0) {
            prjstore::setError(
                QStringLiteral("a %1 named \"%2\" already exists").arg(childWord(kind), name));
            return false;
        }
        // The new child goes after the last one of its kind: with positions 1, 2 and 5 it gets 6,
        // and in an empty kind COALESCE gives 0 + 1 = 1.
        Statement insert(db,
                         "INSERT INTO objects(kind, name, position) VALUES(?1, ?2, "
                         "(SELECT COALESCE(MAX(position), 0) + 1 FROM objects WHERE kind = ?1))");
        if (!insert.isValid())
            return false;
        insert.bind(1, qint64(kind)).bind(2, name);
        return stepDone(db, insert) && touchIfPages(db, kind);
    });
}

bool deletePrjObjectChild(const QString &projectPath, PrjObject kind, const QString &name)
{
    return prjstore::write(projectPath, [&](Db &db) {
        const qint64 id = existingChildId(db, kind, name);
        if (id == 0)
            return false;
        // Positions of the others stay as they are: a gap keeps their order.
        Statement remove(db, "DELETE FROM objects WHERE id = ?1");
        if (!remove.isValid())
            return false;
        remove.bind(1, id);
        return stepDone(db, remove) && touchIfPages(db, kind);
    });
}

bool getPrjPlcTypeVersion(const QString &projectPath, QString &plcType, QString &plcVersion)
{
    return prjstore::withProject(projectPath, [&](Db &db) {
        Statement read(db, "SELECT key, value FROM meta WHERE key IN ('plc_type', 'plc_version')");
        if (!read.isValid())
            return false;
        QString type;
        QString version;
        int rc;
        // The two keys may come back in either order, so the key of each row picks the variable it
        // fills. A missing key leaves that output empty instead of failing.
        while ((rc = read.step()) == SQLITE_ROW) {
            const QString key = read.textColumn(0);
            (key == QLatin1String("plc_type") ? type : version) = read.textColumn(1);
        }
        if (rc != SQLITE_DONE) {
            prjstore::setSqlError(db, rc, QStringLiteral("cannot read project"));
            return false;
        }
        // The outputs are assigned only after the whole read succeeds, so a failed read leaves the
        // caller's strings as they were.
        plcType = type;
        plcVersion = version;
        return true;
    });
}

QByteArray getInitDataBlkDateTimeStamp(const QString &projectPath)
{
    // 8 bytes, most significant first: the milliseconds since 1970 (UTC) of
    // the last change to anything a compile reads, as the project recorded
    // it (never less than one past the stamp before).
    QByteArray stamp;
    prjstore::withProject(projectPath, [&](Db &db) {
        // CAST gives an integer whether the value was stored as text or as a number, so intColumn
        // reads the millisecond count.
        Statement read(db, "SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'pages_changed'");
        if (!read.isValid())
            return false;
        const int rc = read.step();
        // A missing pages_changed row also ends here, and the stamp stays empty.
        if (rc != SQLITE_ROW) {
            prjstore::setSqlError(db, rc, QStringLiteral("cannot read project"));
            return false;
        }
        const quint64 value = quint64(read.intColumn(0));
        stamp.resize(8);
        // Big-endian packing: byte 0 takes bits 63 to 56 and byte 7 takes bits 7 to 0, so a value
        // of 1 becomes seven zero bytes followed by 0x01.
        for (int i = 0; i < 8; ++i)
            stamp[i] = char((value >> (56 - 8 * i)) & 0xFF);
        return true;
    });
    return stamp;
}

QStringList prjSideFiles(const QString &projectPath)
{
    // The rollback journal, the WAL with its shared-memory index, and this process's build file,
    // which may lie beside a project.
    return {projectPath + QLatin1String("-journal"), projectPath + QLatin1String("-wal"),
            projectPath + QLatin1String("-shm"), buildingPath(projectPath)};
}

namespace {

// Makes the file's content durable; false with errno set.
bool syncFile(const QByteArray &nativePath)
{
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // errno from fsync is saved across close, which may overwrite it, so the caller's strerror
    // reports the sync failure.
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return synced;
}

// Writes the schema and the PLC type into a new project file. Nobody sees
// the file before it is linked into place, so it is built without a journal
// and without a sync per statement, in one transaction; the caller makes it
// durable once before the link.
bool fillNewProject(sqlite3 *handle, const QString &plcType, const QString &plcVersion)
{
    int rc = sqlite3_exec(handle,
                          "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN IMMEDIATE;",
                          nullptr, nullptr, nullptr);
    // Each step runs only when every earlier one succeeded, so the first failing step decides the
    // result and the caller reads its message from sqlite3_errmsg.
    bool ok = rc == SQLITE_OK;
    if (ok) {
        rc = sqlite3_exec(handle, prjstore::kSchema, nullptr, nullptr, nullptr);
        ok = rc == SQLITE_OK;
    }
    if (ok) {
        sqlite3_stmt *stmt = nullptr;
        rc = sqlite3_prepare_v2(handle,
                                "INSERT INTO meta(key, value) VALUES ('format', ?1), "
                                "('plc_type', ?2), ('plc_version', ?3), ('pages_changed', ?4)",
                                -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray type = plcType.toUtf8();
            const QByteArray version = plcVersion.toUtf8();
            // The format marker is a static constant and is bound without a copy. The UTF-8
            // buffers are locals, so SQLITE_TRANSIENT makes SQLite copy them.
            sqlite3_bind_text(stmt, 1, prjstore::kFormatMarker, -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, type.constData(), type.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 3, version.constData(), version.size(), SQLITE_TRANSIENT);
            // pages_changed starts at the creation time, so a new project already has a stamp to
            // read.
            sqlite3_bind_int64(stmt, 4, QDateTime::currentMSecsSinceEpoch());
            rc = sqlite3_step(stmt);
        }
        // Also runs when prepare failed; finalizing a null statement does nothing.
        sqlite3_finalize(stmt);
        ok = rc == SQLITE_DONE;
    }
    if (ok) {
        rc = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        ok = rc == SQLITE_OK;
    }
    return ok;
}

} // namespace

bool createPrjProject(const QString &projectPath, const QString &plcType, const QString &plcVersion)
{
    prjstore::clearError();
    if (projectPath.isEmpty()) {
        prjstore::setError(QStringLiteral("no project path given"));
        return false;
    }
    const QByteArray nativePath = QFile::encodeName(projectPath);
    struct stat st;
    // lstat also finds a dangling symlink at the path, which stat would report as missing.
    if (::lstat(nativePath.constData(), &st) == 0) {
        prjstore::setError(QStringLiteral("%1 already exists").arg(projectPath));
        return false;
    }
    // The file is built under a temporary name and linked into place, so that
    // nobody sees half a project and an existing file is never replaced.
    const QString tempPath = buildingPath(projectPath);
    const QByteArray nativeTemp = QFile::encodeName(tempPath);
    // O_EXCL refuses a leftover build file of this pid instead of reusing it.
    const int fd = ::open(nativeTemp.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        prjstore::setError(QStringLiteral("cannot create project %1: %2")
                               .arg(projectPath, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    ::close(fd);
    // SQLite takes the empty file as a new database.
    sqlite3 *handle = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so SQLite uses only the file made above and never creates
    // one of its own.
    int rc = sqlite3_open_v2(nativeTemp.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    bool ok = rc == SQLITE_OK;
    if (ok)
        ok = fillNewProject(handle, plcType, plcVersion);
    // handle is null only when sqlite3_open_v2 could not allocate a connection; otherwise its
    // message explains the failure.
    if (!ok) {
        prjstore::setError(QStringLiteral("cannot create project %1: %2")
                               .arg(projectPath, handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                                        : QStringLiteral("out of memory")));
    }
    // Closed before the sync and the link, so every page that SQLite wrote is in the file.
    // sqlite3_close_v2 accepts a null handle.
    sqlite3_close_v2(handle);
    if (ok && !syncFile(nativeTemp)) {
        prjstore::setError(QStringLiteral("cannot create project %1: %2")
                               .arg(projectPath, QString::fromLocal8Bit(strerror(errno))));
        ok = false;
    }
    // Unlike rename, link fails when the path exists, so a project that appeared after the lstat
    // check is kept as it is.
    if (ok && ::link(nativeTemp.constData(), nativePath.constData()) != 0) {
        prjstore::setError(QStringLiteral("%1 already exists").arg(projectPath));
        ok = false;
    }
    ::unlink(nativeTemp.constData());
    return ok;
}

bool isPrjProject(const QString &projectPath)
{
    return prjstore::isOpenable(projectPath);
}

bool setPrjPlcTypeVersion(const QString &projectPath, const QString &plcType,
                          const QString &plcVersion)
{
    return prjstore::write(projectPath, [&](Db &db) {
        // One UPDATE sets both keys: CASE gives plc_type the type and the other row the version,
        // so both change together or neither does.
        Statement save(db, "UPDATE meta SET value = CASE key WHEN 'plc_type' THEN ?1 ELSE ?2 END "
                           "WHERE key IN ('plc_type', 'plc_version')");
        if (!save.isValid())
            return false;
        save.bind(1, plcType).bind(2, plcVersion);
        // When the meta rows are missing, the UPDATE matches nothing and the call still returns
        // true.
        return stepDone(db, save);
    });
}
