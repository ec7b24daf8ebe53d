// The schema of a project file and the check that a file holds nothing else.
#include "prjstoredb.h"

#include <QByteArray>
#include <QVector>

#include <sqlite3.h>

namespace prjstore {

// The statements that create a project's schema. Each text is also what
// SQLite records for it in sqlite_master, so the check below compares with
// the very strings the schema is created from.
#define PRJ_META_TABLE "CREATE TABLE meta(key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID"
#define PRJ_OBJECTS_TABLE                                                                          \
    "CREATE TABLE objects("                                                                        \
    "  id INTEGER PRIMARY KEY,"                                                                    \
    "  kind INTEGER NOT NULL,"                                                                     \
    "  name TEXT NOT NULL,"                                                                        \
    "  position INTEGER NOT NULL,"                                                                 \
    "  content BLOB NOT NULL DEFAULT x'',"                                                         \
    "  pwd TEXT NOT NULL DEFAULT '',"                                                              \
    "  pwd_enable INTEGER NOT NULL DEFAULT 0,"                                                     \
    "  UNIQUE(kind, name))"
#define PRJ_OBJECTS_ORDER "CREATE INDEX objects_order ON objects(kind, position)"
#define PRJ_SYMBOLS_TABLE                                                                          \
    "CREATE TABLE symbols(name TEXT PRIMARY KEY, text TEXT NOT NULL,"                              \
    "  comment TEXT NOT NULL DEFAULT '') WITHOUT ROWID"

const char *const kSchema = "PRAGMA application_id = 1229213745;"
                            "PRAGMA user_version = 1;" PRJ_META_TABLE ";" PRJ_OBJECTS_TABLE
                            ";" PRJ_OBJECTS_ORDER ";" PRJ_SYMBOLS_TABLE ";";

// The rows kSchema leaves in sqlite_master; the index behind UNIQUE has no
// statement of its own.
const KnownSchemaRow kSchemaRows[] = {
    {"table", "meta", "meta", PRJ_META_TABLE},
    {"table", "objects", "objects", PRJ_OBJECTS_TABLE},
    {"index", "sqlite_autoindex_objects_1", "objects", nullptr},
    {"index", "objects_order", "objects", PRJ_OBJECTS_ORDER},
    {"table", "symbols", "symbols", PRJ_SYMBOLS_TABLE},
};
const int kSchemaRowCount = int(sizeof(kSchemaRows) / sizeof(kSchemaRows[0]));

#undef PRJ_META_TABLE
#undef PRJ_OBJECTS_TABLE
#undef PRJ_OBJECTS_ORDER
#undef PRJ_SYMBOLS_TABLE

namespace {

// One row of sqlite_master; `sql` is null for an index that SQLite makes
// for a UNIQUE constraint.
struct SchemaObject {
    QByteArray type;
    QByteArray name;
    QByteArray table;
    QByteArray sql;
    bool hasSql = false;

    bool operator==(const SchemaObject &other) const
    {
        return type == other.type && name == other.name && table == other.table &&
               hasSql == other.hasSql && sql == other.sql;
    }
};

const char *const kListSchema = "SELECT type, name, tbl_name, sql FROM sqlite_master";

// A row that is one of the known schema rows, compared without building the
// reference schema.
bool isKnownRow(const SchemaObject &object)
{
    for (int i = 0; i < kSchemaRowCount; ++i) {
        const KnownSchemaRow &row = kSchemaRows[i];
        if (object.type == row.type && object.name == row.name && object.table == row.table &&
            object.hasSql == (row.sql != nullptr) && (!row.sql || object.sql == row.sql))
            return true;
    }
    return false;
}

QByteArray column(sqlite3_stmt *stmt, int index)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
    return text ? QByteArray(text, sqlite3_column_bytes(stmt, index)) : QByteArray();
}

SchemaObject rowObject(sqlite3_stmt *stmt)
{
    SchemaObject object;
    object.type = column(stmt, 0);
    object.name = column(stmt, 1);
    object.table = column(stmt, 2);
    object.hasSql = sqlite3_column_type(stmt, 3) != SQLITE_NULL;
    object.sql = column(stmt, 3);
    return object;
}

// The schema objects as SQLite records them for kSchema, read once from a
// database in memory so that the comparison sees the very texts SQLite keeps.
// ANALYZE adds the statistics tables that SQLite itself makes when someone
// runs it on a project: they steer the query planner and run nothing.
QVector<SchemaObject> buildOwnSchema()
{
    QVector<SchemaObject> objects;
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(handle, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(handle, "ANALYZE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(handle, kListSchema, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                objects.append(rowObject(stmt));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(handle);
    return objects;
}

const QVector<SchemaObject> &ownSchema()
{
    static const QVector<SchemaObject> objects = buildOwnSchema();
    return objects;
}

// "a trigger", "an index", ...
QString withArticle(const QByteArray &type)
{
    const bool vowel = !type.isEmpty() && QByteArray("aeiou").contains(type.at(0));
    return QLatin1String(vowel ? "an " : "a ") + QString::fromUtf8(type);
}

// Why `object` is not one of the store's own.
QString foreignPhrase(const SchemaObject &object)
{
    for (const SchemaObject &own : ownSchema()) {
        if (own.name == object.name && own.type == object.type)
            return QStringLiteral("its %1 \"%2\" is not defined as initdat defines it")
                .arg(QString::fromUtf8(object.type), QString::fromUtf8(object.name));
    }
    return QStringLiteral("it holds %1 \"%2\", which no initdat project has")
        .arg(withArticle(object.type), QString::fromUtf8(object.name));
}

} // namespace

int hardenConnection(sqlite3 *handle)
{
    int rc = sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, kMaxValueLength);
    return sqlite3_exec(handle, "PRAGMA cell_size_check = ON; PRAGMA mmap_size = 0", nullptr,
                        nullptr, nullptr);
}

int checkSchema(sqlite3 *handle, SchemaCheck *check)
{
    *check = SchemaCheck();
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, kListSchema, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rc;
    }
    // A project that misses one of the tables still opens: the call that
    // needs the table then reports it as the damage it is.
    // The rows of a project as the store creates it are compared with the
    // known rows; only another row (statistics tables, or something foreign)
    // needs the reference schema that SQLite itself records, built once.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const SchemaObject object = rowObject(stmt);
        if (isKnownRow(object)) {
            check->metaIsOwn = check->metaIsOwn || object.name == "meta";
            continue;
        }
        const QVector<SchemaObject> &own = ownSchema();
        if (own.isEmpty()) {
            sqlite3_finalize(stmt);
            return SQLITE_NOMEM;
        }
        if (!own.contains(object)) {
            if (check->foreign.isEmpty())
                check->foreign = foreignPhrase(object);
        } else if (object.name == "meta") {
            check->metaIsOwn = true;
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace prjstore
