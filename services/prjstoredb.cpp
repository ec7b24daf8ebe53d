// The connection cache and the transaction frame of the project store.
//
// A compile reads every page record and every page's properties, so opening
// the SQLite file for each call (about 1.5 ms) would dominate; instead each
// project keeps one open connection with its prepared statements, keyed by
// the file's absolute path and checked against the file's device and inode so
// that a project deleted and created anew is reopened.
#include "prjstoredb.h"

#include "prjproject.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace prjstore {

const char *const kFormatMarker = "initdat-project-1";

namespace {

thread_local QString t_lastError;

std::atomic<int> g_busyTimeoutMs{5000};

#ifdef PRJ_FAULT_INJECTION
std::atomic<int> g_failAt{0};
std::atomic<int> g_writeCount{0};
std::atomic<int> g_readFailAt{0};
std::atomic<int> g_readCount{0};
#endif

// One lock for the whole store: connections and their statements are shared
// by every thread of the process, and a transaction belongs to its connection.
std::recursive_mutex &storeMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::map<QString, std::unique_ptr<Db>> &connections()
{
    static std::map<QString, std::unique_ptr<Db>> map;
    return map;
}

void closeDb(Db &db)
{
    for (auto &entry : db.statements)
        sqlite3_finalize(entry.second);
    db.statements.clear();
    sqlite3_close_v2(db.handle);
    db.handle = nullptr;
}

void dropConnection(const QString &key)
{
    connections().erase(key);
}

QString notAProject(const QString &path, const char *why)
{
    return QStringLiteral("%1 is not a project (%2)").arg(path, QLatin1String(why));
}

bool isBusy(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A marker of the same family as ours: a project made by another (newer)
// version of the store, not a stranger's database.
bool isOtherFormat(const QByteArray &marker)
{
    const QByteArray family("initdat-project-");
    return marker.startsWith(family) && marker.size() > family.size() && marker != kFormatMarker;
}

// The format marker of the file; an SQLite result code.
int readMarker(sqlite3 *handle, QByteArray *marker)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, "SELECT value FROM meta WHERE key = 'format'", -1, &stmt,
                                nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            *marker = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Why the file at `path` did not open as a project.
QString openFailure(sqlite3 *handle, const QString &path, int rc, const SchemaCheck &schema,
                    const QByteArray &marker)
{
    if (isBusy(rc))
        return QStringLiteral("project is busy (locked by another process)");
    if ((rc & 0xFF) == SQLITE_NOTADB)
        return notAProject(path, "not a project file");
    if (isOtherFormat(marker)) {
        return QStringLiteral("%1 is a project in format \"%2\", which this version of "
                              "initdat cannot read (it reads \"%3\")")
            .arg(path, QString::fromUtf8(marker), QLatin1String(kFormatMarker));
    }
    if (!schema.foreign.isEmpty())
        return QStringLiteral("%1 is not a project (%2)").arg(path, schema.foreign);
    if ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_IOERR)
        return QStringLiteral("%1 is not a readable project (damaged: %2)")
            .arg(path, QString::fromUtf8(sqlite3_errmsg(handle)));
    return notAProject(path, "no project data in it");
}

// Starts the read of an open frame before anything needs the schema, so that
// loading the schema takes no read lock of its own. Only a busy file stops
// here: any other fault is left to the schema check, which reports it.
int takeSnapshot(sqlite3 *handle)
{
    const int rc = sqlite3_exec(handle, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    return isBusy(rc) ? rc : SQLITE_OK;
}

// Opens the file without ever creating it, set up for a file of unknown
// origin, and checks its schema and format marker.
std::unique_ptr<Db> openProject(const QString &path, const struct stat &st)
{
    auto db = std::make_unique<Db>();
    db->device = st.st_dev;
    db->inode = st.st_ino;
    db->pid = getpid();
    const QByteArray nativePath = QFile::encodeName(path);
    // Every use of a connection and its statements happens under the store's
    // lock, so SQLite's own per-call locking of the connection is left out.
    int rc = sqlite3_open_v2(nativePath.constData(), &db->handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        setError(notAProject(path, "cannot be opened"));
        return nullptr;
    }
    sqlite3_extended_result_codes(db->handle, 1);
    sqlite3_busy_timeout(db->handle, g_busyTimeoutMs.load());

    // The settings' first look at the file, the schema and the marker are
    // read under one read lock, not one each.
    const bool framed =
        sqlite3_exec(db->handle, "BEGIN DEFERRED", nullptr, nullptr, nullptr) == SQLITE_OK;
    rc = hardenConnection(db->handle);
    if (rc == SQLITE_OK && framed)
        rc = takeSnapshot(db->handle);
    SchemaCheck schema;
    if (rc == SQLITE_OK)
        rc = checkSchema(db->handle, &schema);
    QByteArray marker;
    // A foreign meta table is not even queried: a view could run anything.
    if (rc == SQLITE_OK && (schema.foreign.isEmpty() || schema.metaIsOwn))
        rc = readMarker(db->handle, &marker);
    const bool ok = rc == SQLITE_OK && schema.foreign.isEmpty() && marker == kFormatMarker;
    // The reason is taken before the frame ends: ending it resets the message.
    if (!ok)
        setError(openFailure(db->handle, path, rc, schema, marker));
    if (framed)
        sqlite3_exec(db->handle, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return ok ? std::move(db) : nullptr;
}

// The cached connection of the project at `path`, opened or reopened as
// needed; null (error text set) when the path is no readable project.
Db *acquire(const QString &projectPath)
{
    if (projectPath.isEmpty()) {
        setError(QStringLiteral("no project path given"));
        return nullptr;
    }
    const QString path = QFileInfo(projectPath).absoluteFilePath();
    auto &map = connections();
    auto it = map.find(path);
    Db *cached = it == map.end() ? nullptr : it->second.get();
    // Inside a transaction the connection stays whatever happens to the name.
    if (cached && (cached->inTransaction || cached->readDepth > 0) && cached->pid == getpid())
        return cached;

    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        dropConnection(path);
        setError(notAProject(projectPath, "no such file"));
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        dropConnection(path);
        setError(notAProject(projectPath, "not a file"));
        return nullptr;
    }
    if (cached && cached->device == st.st_dev && cached->inode == st.st_ino &&
        cached->pid == getpid())
        return cached;
    dropConnection(path);

    std::unique_ptr<Db> db = openProject(projectPath, st);
    if (!db)
        return nullptr;
    Db *raw = db.get();
    map.emplace(path, std::move(db));
    return raw;
}

// Fault injection: true when this store write is the one chosen to fail.
bool countWrite()
{
#ifdef PRJ_FAULT_INJECTION
    const int count = ++g_writeCount;
    const int failAt = g_failAt.load();
    return failAt > 0 && count == failAt;
#else
    return false;
#endif
}

// Fault injection: true when this store read is the one chosen to fail.
bool countRead()
{
#ifdef PRJ_FAULT_INJECTION
    const int count = ++g_readCount;
    const int failAt = g_readFailAt.load();
    return failAt > 0 && count == failAt;
#else
    return false;
#endif
}

const QString &injectedReadFault()
{
    static const QString text = QStringLiteral("cannot read project: disk I/O error (injected)");
    return text;
}

const QString &injectedFault()
{
    static const QString text = QStringLiteral("cannot write project: disk I/O error (injected)");
    return text;
}

} // namespace

Db::~Db()
{
    // A connection inherited through fork() belongs to the parent: closing it
    // here could disturb the parent's locks and journal, so it is abandoned.
    if (handle && pid == getpid())
        closeDb(*this);
}

Statement::Statement(Db &db, const char *sql)
{
    auto it = db.statements.find(sql);
    if (it != db.statements.end()) {
        m_stmt = it->second;
        return;
    }
    const int rc =
        sqlite3_prepare_v3(db.handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        setSqlError(db, rc, QStringLiteral("cannot read project"));
        m_stmt = nullptr;
        return;
    }
    db.statements.emplace(sql, m_stmt);
}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void Statement::noteBind(int result)
{
    if (m_bindResult == SQLITE_OK)
        m_bindResult = result;
}

Statement &Statement::bind(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    noteBind(sqlite3_bind_text(m_stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bind(int index, const QByteArray &blob)
{
    // A zero-length blob, never NULL, so that an empty content stays a value.
    noteBind(sqlite3_bind_blob(m_stmt, index, blob.isEmpty() ? "" : blob.constData(), blob.size(),
                               SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bindUtf8(int index, const char *data, int size)
{
    // SQLite takes a null pointer for NULL: an empty text stays a text.
    noteBind(sqlite3_bind_text(m_stmt, index, data ? data : "", size, SQLITE_STATIC));
    return *this;
}

Statement &Statement::bind(int index, qint64 value)
{
    noteBind(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

int Statement::step()
{
    if (!m_stmt)
        return SQLITE_MISUSE;
    return m_bindResult != SQLITE_OK ? m_bindResult : sqlite3_step(m_stmt);
}

void Statement::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

QString Statement::textColumn(int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return text ? QString::fromUtf8(text, size) : QString();
}

const char *Statement::utf8Column(int column, int *size)
{
    // Text first, then its length, as SQLite asks: the length is then the
    // one of the UTF-8 form just made.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    *size = text ? sqlite3_column_bytes(m_stmt, column) : 0;
    return text ? text : "";
}

QByteArray Statement::blobColumn(int column)
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    if (!data || size <= 0)
        return QByteArray("");
    return QByteArray(data, size);
}

qint64 Statement::intColumn(int column)
{
    return sqlite3_column_int64(m_stmt, column);
}

void setError(const QString &text)
{
    t_lastError = text;
}

void clearError()
{
    t_lastError.clear();
}

void setSqlError(Db &db, int code, const QString &what)
{
    if (isBusy(code)) {
        setError(QStringLiteral("project is busy (locked by another process)"));
        return;
    }
    // The connection's message belongs to its last call, which may be a
    // later one than the call that failed (a bind before the step).
    const char *text = sqlite3_extended_errcode(db.handle) == code ? sqlite3_errmsg(db.handle)
                                                                   : sqlite3_errstr(code);
    setError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(text)));
}

bool exec(Db &db, const char *sql)
{
    const int rc = sqlite3_exec(db.handle, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    setSqlError(db, rc, QStringLiteral("cannot write project"));
    return false;
}

// A read scope promised its reads one state of the project; a write under
// it would break that promise (and could not take the lock).
static bool refusedUnderReadScope(Db &db)
{
    if (!db.readTransactionOpen)
        return false;
    setError(QStringLiteral("the project is open for reading only"));
    return true;
}

bool withProject(const QString &projectPath, const std::function<bool(Db &)> &work)
{
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    clearError();
    const bool inject = countRead();
    Db *db = acquire(projectPath);
    if (!db)
        return false;
    // An injected fault fails the read before any row is seen, as an I/O
    // error on the first page of the file would.
    if (inject) {
        setError(injectedReadFault());
        return false;
    }
    return work(*db);
}

bool isOpenable(const QString &projectPath)
{
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    clearError();
    return acquire(projectPath) != nullptr;
}

bool write(const QString &projectPath, const std::function<bool(Db &)> &work)
{
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    clearError();
    const bool inject = countWrite();
    Db *db = acquire(projectPath);
    if (!db)
        return false;

    if (db->inTransaction) {
        // A savepoint keeps the call all-or-nothing inside the larger
        // transaction; the failure still fails the transaction as a whole.
        if (!exec(*db, "SAVEPOINT prj_call")) {
            db->transactionFailed = true;
            return false;
        }
        bool ok = work(*db);
        if (ok && inject) {
            setError(injectedFault());
            ok = false;
        }
        if (!ok) {
            const QString why = t_lastError;
            exec(*db, "ROLLBACK TO prj_call");
            exec(*db, "RELEASE prj_call");
            setError(why);
            db->transactionFailed = true;
            return false;
        }
        if (exec(*db, "RELEASE prj_call"))
            return true;
        db->transactionFailed = true;
        return false;
    }

    if (refusedUnderReadScope(*db) || !exec(*db, "BEGIN IMMEDIATE"))
        return false;
    bool ok = work(*db);
    if (ok && inject) {
        setError(injectedFault());
        ok = false;
    }
    if (ok && exec(*db, "COMMIT"))
        return true;
    const QString why = t_lastError;
    sqlite3_exec(db->handle, "ROLLBACK", nullptr, nullptr, nullptr);
    setError(why);
    return false;
}

bool touchPages(Db &db)
{
    // The stamp only moves forward, by at least one, so that two changes in
    // the same millisecond still give two different stamps.
    Statement update(db, "UPDATE meta SET value = max(CAST(value AS INTEGER) + 1, ?1) "
                         "WHERE key = 'pages_changed'");
    if (!update.isValid())
        return false;
    update.bind(1, QDateTime::currentMSecsSinceEpoch());
    const int rc = update.step();
    if (rc != SQLITE_DONE) {
        setSqlError(db, rc, QStringLiteral("cannot write project"));
        return false;
    }
    return true;
}

bool injectedWriteFault()
{
    if (!countWrite())
        return false;
    setError(injectedFault());
    return true;
}

QString childWord(PrjObject kind)
{
    return kind == PrjInitDataPages ? QStringLiteral("page") : QStringLiteral("object");
}

// The connection's journal mode as SQLite names it ("delete", ...); empty
// when it cannot be read.
static QByteArray journalMode(Db &db)
{
    Statement mode(db, "PRAGMA journal_mode");
    if (!mode.isValid() || mode.step() != SQLITE_ROW)
        return QByteArray();
    int size = 0;
    const char *text = mode.utf8Column(0, &size);
    return QByteArray(text, size);
}

// Puts back the journal mode a transaction with its journal in memory
// found; nothing for any other transaction.
static void endJournalInMemory(Db &db)
{
    if (db.journalModeAfter.isEmpty())
        return;
    const QByteArray restore = "PRAGMA journal_mode = " + db.journalModeAfter;
    sqlite3_exec(db.handle, restore.constData(), nullptr, nullptr, nullptr);
    db.journalModeAfter.clear();
}

bool beginTransaction(const QString &projectPath, bool journalInMemory)
{
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    clearError();
    Db *db = acquire(projectPath);
    if (!db)
        return false;
    if (db->inTransaction) {
        setError(QStringLiteral("a transaction is already open on this project"));
        return false;
    }
    if (refusedUnderReadScope(*db))
        return false;
    if (journalInMemory) {
        const QByteArray mode = journalMode(*db);
        if (mode.isEmpty() || !exec(*db, "PRAGMA journal_mode = MEMORY"))
            return false;
        db->journalModeAfter = mode;
    }
    if (!exec(*db, "BEGIN IMMEDIATE")) {
        endJournalInMemory(*db);
        return false;
    }
    db->inTransaction = true;
    db->transactionFailed = false;
    return true;
}

bool finishTransaction(const QString &projectPath, bool commit)
{
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    const QString path = QFileInfo(projectPath).absoluteFilePath();
    auto it = connections().find(path);
    if (it == connections().end() || !it->second->inTransaction) {
        setError(QStringLiteral("no transaction is open on this project"));
        return false;
    }
    Db &db = *it->second;
    db.inTransaction = false;
    if (commit) {
        clearError();
        const bool inject = countWrite();
        if (db.transactionFailed) {
            setError(QStringLiteral("a store write inside the transaction failed; "
                                    "nothing of it was kept"));
        } else if (inject) {
            setError(injectedFault());
        } else if (exec(db, "COMMIT")) {
            endJournalInMemory(db);
            return true;
        }
    }
    const QString why = t_lastError;
    sqlite3_exec(db.handle, "ROLLBACK", nullptr, nullptr, nullptr);
    endJournalInMemory(db);
    db.transactionFailed = false;
    if (commit)
        setError(why);
    return false;
}

bool beginRead(const QString &projectPath)
{
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    clearError();
    Db *db = acquire(projectPath);
    if (!db)
        return false;
    if (db->readDepth > 0 || db->inTransaction) {
        ++db->readDepth;
        return true;
    }
    // A deferred transaction takes its snapshot at the first read, so read
    // something at once: from here on the scope's reads agree.
    if (!exec(*db, "BEGIN DEFERRED"))
        return false;
    const int rc = sqlite3_exec(db->handle, "SELECT count(*) FROM meta", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setSqlError(*db, rc, QStringLiteral("cannot read project"));
        sqlite3_exec(db->handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    db->readDepth = 1;
    db->readTransactionOpen = true;
    return true;
}

void finishRead(const QString &projectPath)
{
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    const QString path = QFileInfo(projectPath).absoluteFilePath();
    auto it = connections().find(path);
    if (it == connections().end() || it->second->readDepth == 0)
        return;
    Db &db = *it->second;
    if (--db.readDepth > 0 || !db.readTransactionOpen)
        return;
    db.readTransactionOpen = false;
    // Nothing was written under the scope; ending it only drops the snapshot.
    sqlite3_exec(db.handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

void setBusyTimeout(int milliseconds)
{
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    g_busyTimeoutMs = milliseconds;
    for (auto &entry : connections())
        sqlite3_busy_timeout(entry.second->handle, milliseconds);
}

} // namespace prjstore

QString prjLastError()
{
    return prjstore::t_lastError;
}

void prjSetBusyTimeout(int milliseconds)
{
    prjstore::setBusyTimeout(milliseconds);
}

#ifdef PRJ_FAULT_INJECTION
void prjFailNthStoreWrite(int n)
{
    prjstore::g_failAt = n;
    prjstore::g_writeCount = 0;
}

int prjStoreWriteCount()
{
    return prjstore::g_writeCount.load();
}

void prjFailNthStoreRead(int n)
{
    prjstore::g_readFailAt = n;
    prjstore::g_readCount = 0;
}

int prjStoreReadCount()
{
    return prjstore::g_readCount.load();
}
#endif
