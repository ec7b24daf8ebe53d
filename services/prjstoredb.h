// Internal to the project services library: the open SQLite connection of a
// project, its cached prepared statements, the per-thread error text, the
// frame that makes every store call one transaction (or one savepoint of an
// open PrjStoreTransaction) and the schema a project file may hold. Not part
// of the library's interface.
#pragma once

#include "prjproject.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <unordered_map>

#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

namespace prjstore {

// The marker that every project file carries in its meta table; a database
// without it is no project, whatever else it holds.
extern const char *const kFormatMarker;

struct Db {
    Db() = default;
    // Closes the connection unless it was inherited through fork().
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    sqlite3 *handle = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
    pid_t pid = 0;
    bool inTransaction = false;
    // Open read scopes (PrjStoreReadScope); the outermost one holds a read
    // transaction unless a write transaction was already open.
    int readDepth = 0;
    bool readTransactionOpen = false;
    bool transactionFailed = false;
    // The journal mode to put back when a transaction that kept its journal
    // in memory ends; empty otherwise.
    QByteArray journalModeAfter;
    std::unordered_map<const char *, sqlite3_stmt *> statements;
};

// A prepared statement from the connection's cache, reset and unbound when
// the scope ends so that it can be reused by the next call.
class Statement
{
public:
    Statement(Db &db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    // A value that cannot be bound (one over the length limit) makes the
    // next step() fail with SQLite's code, never run with a NULL in its place.
    Statement &bind(int index, const QString &text);
    Statement &bind(int index, const QByteArray &blob);
    Statement &bind(int index, qint64 value);
    // Binds UTF-8 text that SQLite reads where it lies, without a copy: the
    // bytes must stay unchanged until the statement is stepped and reset.
    Statement &bindUtf8(int index, const char *data, int size);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Makes the statement ready to be bound and stepped again.
    void reset();
    QString textColumn(int column);
    // The column's text as SQLite holds it (UTF-8, not terminated); valid
    // until the next step or reset.
    const char *utf8Column(int column, int *size);
    QByteArray blobColumn(int column);
    qint64 intColumn(int column);

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_bindResult = 0; // SQLITE_OK, or the first failed bind's code
    void noteBind(int result);
};

// A store read: runs `work` with the project's connection, the store's lock
// held; counted (and possibly failed) by fault injection. Returns false (with
// the error text set) when the path is no readable project.
bool withProject(const QString &projectPath, const std::function<bool(Db &)> &work);

// True when the path names a project that opens; no store read, so fault
// injection neither counts nor fails it.
bool isOpenable(const QString &projectPath);

// A store write: counted (and possibly failed) by fault injection, run inside
// BEGIN IMMEDIATE ... COMMIT, or inside a savepoint of an open transaction,
// which it marks failed when the write fails. `work` returns false after
// setting the error text when it refuses the write.
bool write(const QString &projectPath, const std::function<bool(Db &)> &work);

// Records that the data pages changed: the stored stamp moves forward.
bool touchPages(Db &db);

// Fault injection for a store write of several steps: true (error text set)
// when this step is the store write chosen to fail, so that a test can fail
// each step of a bulk write in turn. Always false outside test builds.
bool injectedWriteFault();

// What the user calls a child of this kind in messages: "page" or "object".
QString childWord(PrjObject kind);

// Executes SQL without results; false on failure (error text set).
bool exec(Db &db, const char *sql);

// Sets the error text of this thread, or clears it.
void setError(const QString &text);
void clearError();
// Error text for a failed SQLite call on this connection.
void setSqlError(Db &db, int code, const QString &what);

// Transaction scope support.
// `journalInMemory`: PrjStoreTransaction::Journal::InMemory.
bool beginTransaction(const QString &projectPath, bool journalInMemory = false);
bool finishTransaction(const QString &projectPath, bool commit);
// Read scope support: false (error text set) when the project cannot be read.
bool beginRead(const QString &projectPath);
void finishRead(const QString &projectPath);

// Test hook: how long a call waits for a project held by another process.
void setBusyTimeout(int milliseconds);

// --- The schema of a project file (prjschema.cpp) -----------------------------
// Project files travel, and SQLite runs what a file's schema holds (triggers,
// views, default expressions), so a file is opened only when its schema is
// exactly the one the store creates.

// The statements that create the tables of a new project.
extern const char *const kSchema;

// One row that kSchema leaves in sqlite_master (`sql` null for the index
// SQLite makes for a UNIQUE constraint). A file whose rows are all of these
// is checked without building the reference schema in memory.
struct KnownSchemaRow {
    const char *type;
    const char *name;
    const char *table;
    const char *sql;
};
extern const KnownSchemaRow kSchemaRows[];
extern const int kSchemaRowCount;

// Largest string or blob a connection reads or writes (64 MiB): far above any
// page record or symbol, far below what would exhaust memory.
constexpr int kMaxValueLength = 64 << 20;

// Sets up a connection as SQLite advises for database files of unknown
// origin: defensive mode, schema not trusted to call functions with side
// effects, cell sizes checked, a length limit on values, no memory mapping.
// An SQLite result code.
int hardenConnection(sqlite3 *handle);

// What checkSchema found besides the store's own schema.
struct SchemaCheck {
    // Empty when every schema object is the store's own; else one phrase
    // naming the first foreign one ("it holds a trigger \"t\" ...").
    QString foreign;
    // The meta table is the store's own (its format marker can be read
    // safely even when another object is foreign).
    bool metaIsOwn = false;
};

// Reads the file's schema: every table, index, view and trigger must be one
// that the store creates, with the same definition. An SQLite result code
// (SQLITE_OK when the schema could be read).
int checkSchema(sqlite3 *handle, SchemaCheck *check);

} // namespace prjstore
