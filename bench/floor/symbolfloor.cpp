// initdat_symbol_floor: the work an import or an export of a project's
// symbols file cannot avoid, as a process of its own that links only
// SQLite. bench/exchange.sh measures `initdat import` and `initdat export`
// against it.
//
//   initdat_symbol_floor import CSV STORE
//     CSV read whole, its records split in place (fields separated by
//     commas, records by line feeds, quoted fields with doubled quotes), the
//     header line skipped, and every record inserted into the table
//     `symbols` of the project schema in a new file STORE: one transaction,
//     many rows per statement, no journal (nobody sees the file before it is
//     complete), then one sync of the file.
//   initdat_symbol_floor export STORE CSV
//     The rows of `symbols` read in name order and written as CSV (a field
//     quoted when it holds a comma, quote or line break, or starts or ends
//     with a blank) to a new file CSV, then one sync of the file.
//
// No checks of names or texts, no page, no manifest: only the symbols.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The table as the project store creates it.
const char *const kSymbolsTable = "CREATE TABLE symbols(name TEXT PRIMARY KEY, text TEXT NOT "
                                  "NULL,  comment TEXT NOT NULL DEFAULT '') WITHOUT ROWID";
constexpr int kBatchRows = 128;

int fail(const char *what)
{
    std::fprintf(stderr, "initdat_symbol_floor: %s\n", what);
    return 1;
}

bool readFile(const char *path, std::string *bytes)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {
    };
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        bytes->resize(size_t(st.st_size));
        ok = ::read(fd, &(*bytes)[0], bytes->size()) == ssize_t(bytes->size());
    }
    ::close(fd);
    return ok;
}

bool writeAndSync(const char *path, const std::string &bytes)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

struct Field {
    const char *data;
    int size;
};

// One field from `*at`, unquoted in place; `*at` is left after the comma or
// line feed that ends it.
Field readField(char **at, const char *end)
{
    char *s = *at;
    char *out = s;
    char *w = s;
    if (s < end && *s == '"') {
        for (++s; s < end;) {
            if (*s == '"' && s + 1 < end && s[1] == '"') {
                *w++ = '"';
                s += 2;
            } else if (*s == '"') {
                ++s;
                break;
            } else {
                *w++ = *s++;
            }
        }
    } else {
        while (s < end && *s != ',' && *s != '\n')
            ++s;
        w = s;
    }
    if (s < end && (*s == ',' || *s == '\n'))
        ++s;
    *at = s;
    return {out, int(w - out)};
}

std::string batchSql(int rows)
{
    std::string sql = "INSERT INTO symbols(name, text, comment) VALUES(?,?,?)";
    for (int i = 1; i < rows; ++i)
        sql += ",(?,?,?)";
    return sql;
}

// Inserts the fields, three per row, in statements of kBatchRows rows and
// one statement for the rest.
bool insertAll(sqlite3 *db, const std::vector<Field> &fields)
{
    const size_t rows = fields.size() / 3;
    size_t row = 0;
    for (const int batch : {kBatchRows, 1}) {
        sqlite3_stmt *stmt = nullptr;
        const std::string sql = batchSql(batch);
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return false;
        bool ok = true;
        for (; ok && row + size_t(batch) <= rows; row += size_t(batch)) {
            for (int i = 0; i < 3 * batch; ++i) {
                const Field &f = fields[3 * row + size_t(i)];
                sqlite3_bind_text(stmt, i + 1, f.data, f.size, SQLITE_STATIC);
            }
            ok = sqlite3_step(stmt) == SQLITE_DONE;
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        if (!ok)
            return false;
    }
    return true;
}

int importSymbols(const char *csvPath, const char *storePath)
{
    std::string csv;
    if (!readFile(csvPath, &csv))
        return fail("cannot read the CSV file");
    char *at = &csv[0];
    const char *const end = at + csv.size();
    const char *header = static_cast<const char *>(std::memchr(at, '\n', csv.size()));
    if (!header)
        return fail("no header line");
    at += header - at + 1;
    std::vector<Field> fields;
    fields.reserve(csv.size() / 16);
    while (at < end) {
        for (int i = 0; i < 3; ++i)
            fields.push_back(readField(&at, end));
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(storePath, &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return fail("cannot create the store");
    const std::string begin = std::string("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                                          "PRAGMA cache_size = -65536; BEGIN IMMEDIATE;") +
                              kSymbolsTable;
    bool ok = sqlite3_exec(db, begin.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
              insertAll(db, fields) &&
              sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    if (!ok)
        return fail("cannot write the store");
    const int fd = ::open(storePath, O_RDONLY | O_CLOEXEC);
    ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok ? 0 : fail("cannot sync the store");
}

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Bytes that make a field quoted wherever they are.
struct Special {
    bool table[256] = {};
    Special() { table[','] = table['"'] = table['\n'] = table['\r'] = true; }
};

void appendField(std::string *out, const char *data, int size)
{
    static const Special special;
    bool quote = size > 0 && (isBlank(data[0]) || isBlank(data[size - 1]));
    for (int i = 0; !quote && i < size; ++i)
        quote = special.table[static_cast<unsigned char>(data[i])];
    if (!quote) {
        out->append(data, size_t(size));
        return;
    }
    out->push_back('"');
    int from = 0;
    for (int i = 0; i < size; ++i) {
        if (data[i] == '"') {
            out->append(data + from, size_t(i + 1 - from));
            from = i;
        }
    }
    out->append(data + from, size_t(size - from));
    out->push_back('"');
}

int exportSymbols(const char *storePath, const char *csvPath)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(storePath, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        return fail("cannot open the store");
    sqlite3_stmt *stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT name, text, comment FROM symbols ORDER BY name", -1,
                                 &stmt, nullptr) == SQLITE_OK;
    std::string csv = "name,text,comment\n";
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int column = 0; column < 3; ++column) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
            appendField(&csv, text, sqlite3_column_bytes(stmt, column));
            csv.push_back(column < 2 ? ',' : '\n');
        }
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (!ok)
        return fail("cannot read the store");
    return writeAndSync(csvPath, csv) ? 0 : fail("cannot write the CSV file");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "import") == 0)
        return importSymbols(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "export") == 0)
        return exportSymbols(argv[2], argv[3]);
    std::fprintf(stderr, "usage: initdat_symbol_floor import CSV STORE | export STORE CSV\n");
    return 2;
}
