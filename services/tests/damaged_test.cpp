// Damaged project files: a table that is gone, rows that cannot be read, and
// schema objects the store does not make (triggers, views, tables), which
// make it refuse the file on open. Every store call that touches the damage
// fails with a reason (never a half-read list or a success), and the calls
// that do not touch it still work.
#include "rawsqlite.h"
#include "testproject.h"

#include <prjobjectchildren.h>
#include <prjobjectproperty.h>
#include <prjproject.h>
#include <prjsymboloperator.h>

#include <QFile>
#include <QSet>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <ostream>

namespace {

const PrjObject kPages = PrjInitDataPages;

// One store call on the project at the path; true when it did its job on
// the undamaged project (two pages P1 and P2, P1 with an enabled password,
// one symbol S1).
struct StoreCall {
    const char *name;
    std::function<bool(const QString &)> run;
};

bool readAllPages(const QString &path)
{
    QVector<PrjObjectChild> children;
    const bool ok = getPrjObjectChildrenContent(path, kPages, children);
    if (!ok) {
        EXPECT_TRUE(children.isEmpty()) << "half-read page list";
        return false;
    }
    return children.size() == 2;
}

bool readProperties(const QString &path)
{
    PrjObjectProperty property;
    property.getFromPrj(path, kPages, QStringLiteral("P1"));
    return prjLastError().isEmpty() && property.pwdEnable();
}

bool saveProperties(const QString &path)
{
    PrjObjectProperty property;
    property.setPwd(QStringLiteral("AB"));
    property.setPwdEnable(true);
    property.saveToPrj(path, kPages, QStringLiteral("P2"));
    return prjLastError().isEmpty();
}

bool readSymbols(const QString &path)
{
    bool ok = false;
    const QList<PrjSymbolEntry> symbols = getPrjGlobalSymbols(path, &ok);
    if (!ok) {
        EXPECT_TRUE(symbols.isEmpty()) << "half-read symbol list";
        return false;
    }
    return symbols.size() == 1;
}

bool symbolTableKnowsS1(const QString &path)
{
    PrjSymbolOperator *table = PrjSymbolOperator::getInstance(QStringLiteral("damaged-test"), path);
    QString text = QStringLiteral("S1");
    int unused = 0;
    Symbol symbol;
    const bool found =
        table->specStrIsSymNameOrAddr(text, unused, symbol) == PrjSymbolOperator::GlobalSymbol;
    PrjSymbolOperator::releaseInstance(QStringLiteral("damaged-test"), table);
    return found;
}

const std::vector<StoreCall> &storeCalls()
{
    static const std::vector<StoreCall> calls = {
        {"list pages",
         [](const QString &p) { return getPrjObjectChildren(p, kPages).size() == 2; }},
        {"read page",
         [](const QString &p) {
             QByteArray content;
             return getPrjObjectChildContent(p, kPages, QStringLiteral("P1"), content);
         }},
        {"read all pages", readAllPages},
        {"save page",
         [](const QString &p) {
             return savePrjObjectChildContent(p, kPages, QStringLiteral("P1"), "new");
         }},
        {"insert page",
         [](const QString &p) { return insertPrjObjectChild(p, kPages, QStringLiteral("P3")); }},
        {"delete page",
         [](const QString &p) { return deletePrjObjectChild(p, kPages, QStringLiteral("P2")); }},
        {"replace pages",
         [](const QString &p) {
             PrjObjectChild child;
             child.name = QStringLiteral("R1");
             child.content = "content";
             return replacePrjObjectChildren(p, kPages, {child});
         }},
        {"read properties", readProperties},
        {"save properties", saveProperties},
        {"read PLC type",
         [](const QString &p) {
             QString type;
             QString version;
             return getPrjPlcTypeVersion(p, type, version) && type == QLatin1String("GENERIC");
         }},
        {"set PLC type",
         [](const QString &p) {
             return setPrjPlcTypeVersion(p, QStringLiteral("LARGE"), QString());
         }},
        {"read stamp", [](const QString &p) { return getInitDataBlkDateTimeStamp(p).size() == 8; }},
        {"read symbols", readSymbols},
        {"set symbol",
         [](const QString &p) {
             return setPrjGlobalSymbol(p, QStringLiteral("S2"), QStringLiteral("VW2"));
         }},
        {"remove symbol",
         [](const QString &p) { return removePrjGlobalSymbol(p, QStringLiteral("S1")); }},
    };
    return calls;
}

struct Damage {
    const char *name;
    const char *sql;            // applied through a second connection
    QSet<QString> failingCalls; // every other call must still work
    // Set when the damage puts an object into the schema that the store does
    // not make: the file is then refused on open, every call fails, and the
    // reason names the object.
    const char *foreign = nullptr;
    // Set when the root page of this table is overwritten on disk after the
    // SQL ran: its rows cannot be read or written.
    const char *damagedTable = nullptr;
};

const QSet<QString> kPageReads = {QStringLiteral("list pages"), QStringLiteral("read page"),
                                  QStringLiteral("read all pages"),
                                  QStringLiteral("read properties")};
const QSet<QString> kPageWrites = {QStringLiteral("save page"), QStringLiteral("insert page"),
                                   QStringLiteral("delete page"), QStringLiteral("replace pages"),
                                   QStringLiteral("save properties")};
const QSet<QString> kSymbolWrites = {QStringLiteral("set symbol"), QStringLiteral("remove symbol")};

// A trigger that makes the database refuse every `op` on `table`.
#define REFUSE(table, op)                                                                          \
    "CREATE TRIGGER refuse_" table "_" op " BEFORE " op " ON " table                               \
    " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;"

const std::vector<Damage> &damages()
{
    // The view computes abs() of the smallest 64-bit integer for each row it
    // reads, which SQLite reports as an integer overflow while stepping: a
    // file that holds it is refused before any statement could run it.
    static const std::vector<Damage> table = {
        {"page table gone", "DROP TABLE objects;", kPageReads + kPageWrites},
        {"page rows unreadable", "", kPageReads + kPageWrites, nullptr, "objects"},
        {"page table replaced by a view",
         "ALTER TABLE objects RENAME TO objects_kept;"
         "CREATE VIEW objects AS SELECT * FROM objects_kept"
         "  WHERE abs(id - id - 9223372036854775807 - 1) >= 0;",
         {},
         "table \"objects_kept\""},
        {"page writes refused by triggers",
         REFUSE("objects", "INSERT") REFUSE("objects", "UPDATE") REFUSE("objects", "DELETE"),
         {},
         "trigger \"refuse_objects_INSERT\""},
        {"symbol table gone", "DROP TABLE symbols;",
         kSymbolWrites + QSet<QString>{QStringLiteral("read symbols")}},
        {"symbol rows unreadable", "",
         kSymbolWrites + QSet<QString>{QStringLiteral("read symbols")}, nullptr, "symbols"},
        {"symbol writes refused by triggers",
         REFUSE("symbols", "INSERT") REFUSE("symbols", "UPDATE") REFUSE("symbols", "DELETE"),
         {},
         "trigger \"refuse_symbols_INSERT\""},
        {"settings writes refused by a trigger",
         REFUSE("meta", "UPDATE"),
         {},
         "trigger \"refuse_meta_UPDATE\""},
        {"stamp gone",
         "DELETE FROM meta WHERE key = 'pages_changed';",
         {QStringLiteral("read stamp")}},
    };
    return table;
}

// The root page number of `table`, read through SQLite's own C interface
// (the library the store loaded); 0 when it cannot be read.
int rootPageOf(const QString &path, const char *table)
{
    using OpenFn = int (*)(const char *, void **);
    using Callback = int (*)(void *, int, char **, char **);
    using ExecFn = int (*)(void *, const char *, Callback, void *, char **);
    using CloseFn = int (*)(void *);
    void *lib = dlopen("libsqlite3.so.0", RTLD_NOW);
    if (!lib)
        return 0;
    const auto open = reinterpret_cast<OpenFn>(dlsym(lib, "sqlite3_open"));
    const auto exec = reinterpret_cast<ExecFn>(dlsym(lib, "sqlite3_exec"));
    const auto close = reinterpret_cast<CloseFn>(dlsym(lib, "sqlite3_close"));
    int root = 0;
    void *db = nullptr;
    if (open && exec && close && open(QFile::encodeName(path).constData(), &db) == 0) {
        const QByteArray sql =
            QByteArray("SELECT rootpage FROM sqlite_master WHERE name = '") + table + "'";
        exec(
            db, sql.constData(),
            [](void *out, int, char **values, char **) {
                *static_cast<int *>(out) = values[0] ? std::atoi(values[0]) : 0;
                return 0;
            },
            &root, nullptr);
    }
    if (close)
        close(db);
    dlclose(lib);
    return root;
}

// Overwrites the b-tree page header of the table's root page with a page
// type that does not exist, as a bad sector or a torn copy would leave it.
void damageRootPage(const QString &path, const char *table)
{
    const int root = rootPageOf(path, table);
    ASSERT_GT(root, 1) << table;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(100);
    ASSERT_EQ(header.size(), 100);
    const int pageSize =
        (static_cast<uchar>(header.at(16)) << 8) | static_cast<uchar>(header.at(17));
    ASSERT_TRUE(file.seek(qint64(root - 1) * pageSize));
    ASSERT_EQ(file.write(QByteArray(8, '\x7f')), 8);
}

#undef REFUSE

void PrintTo(const Damage &damage, std::ostream *out)
{
    *out << damage.name;
}

class DamagedProject : public ::testing::TestWithParam<Damage>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_project.isValid());
        ASSERT_TRUE(m_project.addPage(QStringLiteral("P1"), QStringLiteral("VB0 1")));
        ASSERT_TRUE(m_project.addPage(QStringLiteral("P2"), QStringLiteral("VB1 2")));
        ASSERT_TRUE(m_project.setPassword(QStringLiteral("P1"), QStringLiteral("PW")));
        ASSERT_TRUE(m_project.setSymbol(QStringLiteral("S1"), QStringLiteral("VW4")));
        RawSqlite raw;
        ASSERT_TRUE(raw.isValid() && raw.open(m_project.path()));
        ASSERT_TRUE(raw.exec(GetParam().sql)) << GetParam().sql;
        raw.close();
        if (GetParam().damagedTable)
            damageRootPage(m_project.path(), GetParam().damagedTable);
    }

    // A copy of the damaged file under a new name: the store opens it afresh,
    // with no statement prepared before the damage.
    QString freshCopy(int n) const
    {
        const QString copy = m_project.dir() + QStringLiteral("/copy%1.idp").arg(n);
        EXPECT_TRUE(QFile::copy(m_project.path(), copy));
        return copy;
    }

    TempProject m_project;
};

TEST_P(DamagedProject, CallsOnTheDamageFailWithAReasonAndTheOthersWork)
{
    const Damage &damage = GetParam();
    int n = 0;
    for (const StoreCall &call : storeCalls()) {
        SCOPED_TRACE(call.name);
        const QString path = freshCopy(n++);
        const bool worked = call.run(path);
        if (damage.foreign) {
            EXPECT_FALSE(worked);
            EXPECT_TRUE(prjLastError().contains(QLatin1String(damage.foreign)))
                << prjLastError().toStdString();
        } else if (damage.failingCalls.contains(QLatin1String(call.name))) {
            EXPECT_FALSE(worked);
            EXPECT_FALSE(prjLastError().isEmpty()) << "a failure without a reason";
        } else {
            EXPECT_TRUE(worked) << prjLastError().toStdString();
        }
    }
}

TEST_P(DamagedProject, SymbolTableOfAnUnreadableProjectIsEmpty)
{
    const bool unreadable =
        GetParam().foreign || GetParam().failingCalls.contains(QStringLiteral("read symbols"));
    EXPECT_EQ(symbolTableKnowsS1(freshCopy(0)), !unreadable);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedProject, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage> &param) {
                             std::string name;
                             for (const char c : std::string(param.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
